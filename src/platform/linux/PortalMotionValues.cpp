#include "platform/linux/PortalMotionValues.h"

#include <QDBusVariant>
#include <cmath>

namespace oskavel {

namespace {

// A value inside the portal's variant, once more unwrapped where it came boxed.
QVariant unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

std::optional<double> number(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toDouble();
    case QMetaType::QString: {
      // KDE's portal passes its configuration's text as it stands.
      bool ok = false;
      double parsed = value.toString().trimmed().toDouble(&ok);
      return ok ? std::optional<double>(parsed) : std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

bool PortalMotionValues::apply(const QString& nameSpace, const QString& key,
                               const QVariant& boxed) {
  const QVariant value = unwrapped(boxed);
  if (nameSpace == QLatin1String(appearance) && key == QLatin1String("reduced-motion")) {
    // 0: no preference, 1: reduced.
    if (value.metaType().id() == QMetaType::UInt || value.metaType().id() == QMetaType::Int) {
      appearanceReduced_ = value.toInt() == 1;
    }
  } else if (nameSpace == QLatin1String(gnome) && key == QLatin1String("enable-animations")) {
    if (value.metaType().id() == QMetaType::Bool) {
      gnomeAnimations_ = value.toBool();
    }
  } else if (nameSpace == QLatin1String(kde) && key == QLatin1String("AnimationDurationFactor")) {
    if (auto n = number(value); n && std::isfinite(*n)) {
      kdeAnimationFactor_ = *n;
    }
  } else {
    return false;
  }
  return true;
}

bool PortalMotionValues::reduceMotion() const {
  return appearanceReduced_.value_or(false) || !gnomeAnimations_.value_or(true) ||
         kdeAnimationFactor_.value_or(1) <= 0;
}

}  // namespace oskavel

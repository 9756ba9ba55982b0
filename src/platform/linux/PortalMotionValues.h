#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace oskavel {

// The desktop settings that say whether to reduce motion, as the settings portal
// hands them out, and what they add up to. Any one of them asking for less motion
// is enough; none known means motion stays on.
class PortalMotionValues {
 public:
  // The namespaces to read, each holding one of the settings.
  static constexpr const char* appearance = "org.freedesktop.appearance";  // "reduced-motion"
  static constexpr const char* gnome = "org.gnome.desktop.interface";      // "enable-animations"
  static constexpr const char* kde = "org.kde.kdeglobals.KDE";  // "AnimationDurationFactor"

  // Takes one setting; others are ignored, as are values of a type that does not fit.
  // Whether it was one of the settings read here.
  bool apply(const QString& nameSpace, const QString& key, const QVariant& value);

  bool reduceMotion() const;

 private:
  std::optional<bool> appearanceReduced_;
  std::optional<bool> gnomeAnimations_;
  std::optional<double> kdeAnimationFactor_;
};

}  // namespace oskavel

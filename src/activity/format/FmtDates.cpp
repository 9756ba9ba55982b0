#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "activity/format/Fmt.h"
#include "base/SaturatingCast.h"

namespace oskavel {

namespace {

// Beyond 300,000 years either way no date means anything; the bound keeps the
// calendar's arithmetic in range.
constexpr double farthestSeconds = 1e13;

QDateTime local(Date date) {
  const double s = std::isfinite(date.secondsSince1970)
                       ? std::clamp(date.secondsSince1970, -farthestSeconds, farthestSeconds)
                       : 0;
  return QDateTime::fromMSecsSinceEpoch(saturatingCast<qint64>(std::floor(s * 1000)));
}

struct Unit {
  double seconds;
  const char* one;
  const char* many;
};

// Largest first; months and years as their average length.
constexpr Unit units[] = {
    {365.2425 * 86400, "year", "years"},
    {30.436875 * 86400, "month", "months"},
    {7 * 86400, "week", "weeks"},
    {86400, "day", "days"},
    {3600, "hour", "hours"},
    {60, "minute", "minutes"},
    {1, "second", "seconds"},
};

}  // namespace

QString Fmt::time(Date date, const QLocale& locale) {
  // Some locales (C among them) write seconds in their short form; a clock time here
  // never needs them.
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
  QString format = locale.timeFormat(QLocale::ShortFormat);
  format.remove(seconds);
  return locale.toString(local(date).time(), format);
}

QString Fmt::day(Date date, const QLocale& locale) {
  return locale.toString(local(date).date(), QStringLiteral("ddd d MMM"));
}

QString Fmt::sessionRange(const ChairSession& session, const QLocale& locale) {
  return day(session.start, locale) + QStringLiteral(", ") + time(session.start, locale) +
         QChar(0x2013) + time(session.end, locale);
}

QString Fmt::relative(Date date, Date now) {
  const double delta = std::isfinite(date - now) ? date - now : 0;
  const double distance = std::fabs(delta);
  const Unit* unit = &units[std::size(units) - 1];
  for (const Unit& u : units) {
    if (distance >= u.seconds) {
      unit = &u;
      break;
    }
  }
  const auto count = saturatingCast<int64_t>(std::floor(distance / unit->seconds));
  const QString amount = QString::number(count) + QLatin1Char(' ') +
                         QLatin1String(count == 1 ? unit->one : unit->many);
  return delta < 0 ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

}  // namespace oskavel

/*
 * Writes counts, distances and durations as short texts. Figures that aren't finite are taken as
 * 0, and rounding comes before the choice of unit, so a text never shows a full larger unit in the
 * smaller one.
 */
#include <cmath>

#include "activity/format/Fmt.h"
#include "base/SaturatingCast.h"

namespace oskavel {

namespace {

constexpr double metresPerFoot = 0.3048;
constexpr double feetPerMile = 5280;
constexpr double metresPerKilometre = 1000;

// The value with at most `digits` fraction digits: trailing zeros are dropped.
QString decimal(double value, int digits, const QLocale& locale) {
  // Adding 0.0 turns a negative zero into a plain one: -0.3 m rounds to -0.0 and would otherwise
  // read "-0 m".
  QString text = locale.toString(value + 0.0, 'f', digits);
  const QString point = locale.decimalPoint();
  if (digits > 0 && text.contains(point)) {
    // "1.50" becomes "1.5"; "2.00" becomes "2." and then loses its point too.
    while (text.endsWith(locale.zeroDigit())) {
      text.chop(locale.zeroDigit().size());
    }
    if (text.endsWith(point)) {
      text.chop(point.size());
    }
  }
  return text;
}

}  // namespace

QString Fmt::integer(int64_t n, const QLocale& locale) {
  QString text = locale.toString(static_cast<qlonglong>(n));
  return text.isEmpty() ? QString::number(n) : text;
}

QString Fmt::distance(double meters, const QLocale& locale, Units units) {
  const double m = std::isfinite(meters) ? meters : 0;
  const bool miles = units == Units::locale && locale.measurementSystem() != QLocale::MetricSystem;
  const double small = miles ? m / metresPerFoot : m;
  const double perLarge = miles ? feetPerMile : metresPerKilometre;
  // The unit first: the large one once the small one would round to a whole large one.
  if (std::fabs(std::round(small)) < perLarge) {
    return decimal(std::round(small), 0, locale) +
           (miles ? QStringLiteral(" ft") : QStringLiteral(" m"));
  }
  // 999.4 m stays "999 m", but 999.6 m rounds to 1000 and so becomes "1 km".
  return decimal(small / perLarge, 2, locale) +
         (miles ? QStringLiteral(" mi") : QStringLiteral(" km"));
}

QString Fmt::minutes(double seconds) {
  const double s = std::isfinite(seconds) ? seconds : 0;
  const auto n = saturatingCast<int64_t>(std::round(s / 60));  // halves away from zero
  // 29 s gives 0 and reads "<1 min", 30 s gives 1; 3590 s gives 60 and reads "1 h 0 min".
  if (n == 0) {
    return QStringLiteral("<1 min");
  }
  if (n < 60) {
    return QString::number(n) + QStringLiteral(" min");
  }
  return QString::number(n / 60) + QStringLiteral(" h ") + QString::number(n % 60) +
         QStringLiteral(" min");
}

}  // namespace oskavel

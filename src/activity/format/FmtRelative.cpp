#include <unicode/reldatefmt.h>

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "activity/format/Fmt.h"
#include "activity/format/IcuText.h"
#include "base/SaturatingCast.h"

namespace oskavel {

namespace {

struct Unit {
  double seconds;
  URelativeDateTimeUnit icu;
  const char* one;  // English, should the locale have no data
  const char* many;
};

// Largest first; months and years as their average length.
constexpr Unit units[] = {
    {365.2425 * 86400, UDAT_REL_UNIT_YEAR, "year", "years"},
    {30.436875 * 86400, UDAT_REL_UNIT_MONTH, "month", "months"},
    {7 * 86400, UDAT_REL_UNIT_WEEK, "week", "weeks"},
    {86400, UDAT_REL_UNIT_DAY, "day", "days"},
    {3600, UDAT_REL_UNIT_HOUR, "hour", "hours"},
    {60, UDAT_REL_UNIT_MINUTE, "minute", "minutes"},
    {1, UDAT_REL_UNIT_SECOND, "second", "seconds"},
};

// Whole counts despite the noise of a division: 300 s are 5 minutes, not 5.0000001.
constexpr double slack = 1e-9;

// How many of which unit: the largest unit the distance reaches. A time still ahead
// is rounded up, so a countdown never tells less time than is left (a fresh code of
// 300 s expires "in 5 minutes" until its last minute, and its last second is "in 1
// second"); rounded up to the next unit's size it is told in that unit. A time past
// is rounded down, as "ago" is usually read.
std::pair<size_t, double> amount(double distance, bool ahead) {
  size_t unit = std::size(units) - 1;
  for (size_t i = 0; i < std::size(units); ++i) {
    if (distance >= units[i].seconds) {
      unit = i;
      break;
    }
  }
  if (!ahead) {
    return {unit, std::floor(distance / units[unit].seconds + slack)};
  }
  double count = std::ceil(distance / units[unit].seconds - slack);
  while (unit > 0 && count * units[unit].seconds >= units[unit - 1].seconds) {
    --unit;
    count = std::ceil(distance / units[unit].seconds - slack);
  }
  return {unit, count};
}

// One formatter per locale and thread: building one reads the locale's data.
icu::RelativeDateTimeFormatter* formatter(const icu::Locale& locale) {
  thread_local std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
  auto [it, fresh] = formatters.try_emplace(locale.getName());
  if (fresh) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::RelativeDateTimeFormatter>(locale, status);
    if (U_SUCCESS(status)) {
      it->second = std::move(made);
    }
  }
  return it->second.get();
}

QString english(double count, const Unit& unit, bool ahead) {
  if (count < 1) {
    return QStringLiteral("now");
  }
  const QString text = QString::number(saturatingCast<int64_t>(count)) + QLatin1Char(' ') +
                       QLatin1String(count == 1 ? unit.one : unit.many);
  return ahead ? QStringLiteral("in ") + text : text + QStringLiteral(" ago");
}

}  // namespace

QString Fmt::relative(Date date, Date now, const QLocale& locale) {
  const double delta = std::isfinite(date - now) ? date - now : 0;
  const bool ahead = delta > 0;
  const auto [unit, count] = amount(std::fabs(delta), ahead);
  icu::RelativeDateTimeFormatter* icu = formatter(icu_text::locale(locale));
  if (!icu) {
    return english(count, units[unit], ahead);
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  if (count < 1) {
    icu->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
  } else {
    icu->formatNumeric(ahead ? count : -count, units[unit].icu, text, status);
  }
  return U_SUCCESS(status) ? icu_text::toQString(text) : english(count, units[unit], ahead);
}

}  // namespace oskavel

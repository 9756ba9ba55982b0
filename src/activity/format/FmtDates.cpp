#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "activity/format/Fmt.h"
#include "activity/format/IcuText.h"

namespace oskavel {

namespace {

// Fields, not their order or punctuation: the locale's generator makes the pattern.
constexpr const char* weekdayDayMonth = "EEEdMMM";
constexpr const char* weekdayDayMonthTime = "EEEdMMMjm";
constexpr const char* hourMinute = "jm";

// Beyond 300,000 years either way no date means anything; the bound keeps it within
// the calendar's range.
constexpr double farthestSeconds = 1e13;

UDate icuDate(Date date) {
  const double s = std::isfinite(date.secondsSince1970)
                       ? std::clamp(date.secondsSince1970, -farthestSeconds, farthestSeconds)
                       : 0;
  return s * 1000;
}

// The locale's own pattern for a skeleton. Building a generator reads much of the
// locale's data, so each locale's patterns are worked out once per thread.
icu::UnicodeString bestPattern(const icu::Locale& locale, const char* skeleton) {
  thread_local std::map<std::string, icu::UnicodeString> patterns;
  const std::string key = std::string(locale.getName()) + '|' + skeleton;
  auto [it, fresh] = patterns.try_emplace(key);
  if (fresh) {
    const icu::UnicodeString fields = icu::UnicodeString::fromUTF8(skeleton);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status) && generator) {
      pattern = generator->getBestPattern(fields, status);
    }
    // A skeleton is a pattern too, if a plain one.
    it->second = U_SUCCESS(status) && !pattern.isEmpty() ? pattern : fields;
  }
  return it->second;
}

// The date in the system's time zone, by the locale's pattern for `skeleton`.
QString format(Date date, const QLocale& locale, const char* skeleton) {
  const icu::Locale icu = icu_text::locale(locale);
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(bestPattern(icu, skeleton), icu, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    icu::SimpleDateFormat plain(icu::UnicodeString::fromUTF8(skeleton), icu::Locale::getRoot(),
                                status);
    icu::UnicodeString text;
    return U_SUCCESS(status) ? icu_text::toQString(plain.format(icuDate(date), text)) : QString();
  }
  icu::UnicodeString text;
  return icu_text::toQString(formatter.format(icuDate(date), text));
}

}  // namespace

QString Fmt::time(Date date, const QLocale& locale) {
  return format(date, locale, hourMinute);
}

QString Fmt::day(Date date, const QLocale& locale) {
  return format(date, locale, weekdayDayMonth);
}

QString Fmt::sessionRange(const ChairSession& session, const QLocale& locale) {
  // The start's day and time as the locale joins them; the end's time only, also
  // past midnight.
  return format(session.start, locale, weekdayDayMonthTime) + QChar(0x2013) +
         time(session.end, locale);
}

}  // namespace oskavel

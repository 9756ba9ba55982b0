// The Activity window's text formats, as tables of cases. The tests run with TZ=UTC.
#include "activity/format/Fmt.h"

#include <gtest/gtest.h>

#include "support/qt/DefaultLocale.h"
#include "support/qt/QtPrinters.h"

#include <QDateTime>
#include <QTimeZone>
#include <limits>

namespace oskavel {
namespace {

using test::DefaultLocale;

using namespace Qt::Literals::StringLiterals;

// Reads the figures as local time, which under TZ=UTC is also UTC. Seconds are left at zero, so
// tests that need them add them to the Date.
Date at(int year, int month, int day, int hour, int minute) {
  const QDateTime local(QDate(year, month, day), QTime(hour, minute));
  return Date{static_cast<double>(local.toSecsSinceEpoch())};
}

// Rounding comes before the split into hours: 3570 seconds are 59.5 minutes, rounded to 60 and
// written as 1 h 0 min, never as 60 min. The huge value stops at the largest int64_t,
// 9223372036854775807 minutes, which leaves 7 after the division by 60; the negative bound is not
// split into hours. Infinity is treated like zero.
TEST(FmtTest, MinutesRoundHalvesAwayAndSplitHours) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "<1 min"},
      {29.9, "<1 min"},
      {30, "1 min"},
      {3569, "59 min"},
      {3570, "1 h 0 min"},
      {5430, "1 h 31 min"},
      {7200, "2 h 0 min"},
      {-10, "<1 min"},
      {36000, "10 h 0 min"},
      // A figure from a damaged file is bounded, never cast out of range.
      {1e300, "153722867280912930 h 7 min"},
      {-1e300, "-9223372036854775808 min"},
      {std::numeric_limits<double>::infinity(), "<1 min"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fmt::minutes(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
  }
}

// The locale is passed in, so the default one plays no part. Three digits get no separator, and a
// minus sign does not disturb the grouping.
TEST(FmtTest, IntegersUseTheLocalesGrouping) {
  const struct {
    int64_t n;
    const char* locale;
    const char* text;
  } cases[] = {
      {0, "en_US", "0"},     {1234567, "en_US", "1,234,567"}, {1234567, "de_DE", "1.234.567"},
      {999, "de_DE", "999"}, {-1500, "en_GB", "-1,500"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fmt::integer(c.n, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text))
        << c.n << " in " << c.locale;
  }
}

// The unit is chosen from the rounded small figure: 999.6 m rounds to 1000 and becomes 1 km, while
// 999.4 m stays 999 m. Feet work the same way: 1609 m are 5278.9 ft, written as 5,279, and
// 1609.344 m are 5,280 ft, a full mile. The British locale counts in miles too.
TEST(FmtTest, DistanceChoosesTheUnitThenItsDigits) {
  const struct {
    double meters;
    const char* locale;
    const char* text;
  } cases[] = {
      {0.6, "de_DE", "1 m"},       {400, "de_DE", "400 m"},
      {999, "de_DE", "999 m"},  // the small unit has no fraction digits
      {999.4, "de_DE", "999 m"},   {999.6, "de_DE", "1 km"},      // never "1.000 m"
      {1000, "de_DE", "1 km"},     {1234.5, "de_DE", "1,23 km"},  // at most two fraction digits
      {1500, "en_IE", "1.5 km"},   {12340, "en_IE", "12.34 km"},
      {400, "en_US", "1,312 ft"},  // not "0 mi"
      {1609, "en_US", "5,279 ft"}, {1609.344, "en_US", "1 mi"},
      {5000, "en_US", "3.11 mi"},  {8046.72, "en_GB", "5 mi"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fmt::distance(c.meters, QLocale(QString::fromLatin1(c.locale))),
              QString::fromUtf8(c.text))
        << c.meters << " m in " << c.locale;
  }
}

// Locale data differs on whether a plain or a narrow space precedes AM and PM.
QString plainSpaces(QString text) {
  // U+202F is the narrow no-break space. The text is taken by value, so the caller's string stays
  // unchanged.
  return text.replace(QChar(0x202F), QLatin1Char(' '));
}

TEST(FmtTest, DayIsWrittenInEachLocalesOwnOrderAndWords) {
  const struct {
    const char* locale;
    const char* text;
  } cases[] = {
      {"en_US", "Wed, Mar 5"},
      {"en_GB", "Wed, 5 Mar"},
      {"de_DE", "Mi., 5. M\u00e4rz"},
      {"fr_FR", "mer. 5 mars"},
      {"ja_JP", "3\u67085\u65e5(\u6c34)"},
  };
  for (const auto& c : cases) {
    // Fmt::day takes no locale and follows the default one, so this object must live through both
    // checks.
    const DefaultLocale locale(c.locale);
    EXPECT_EQ(Fmt::day(at(2025, 3, 5, 0, 0)), QString::fromUtf8(c.text)) << c.locale;
    // The first and the last minute of the day catch a shifted time zone in either direction, as
    // one of them would slip into a neighbouring date.
    EXPECT_EQ(Fmt::day(at(2025, 3, 5, 23, 59)), QString::fromUtf8(c.text)) << c.locale;
  }
}

TEST(FmtTest, DatesBeyondAnyCalendarReadAsItsFarthestDay) {
  const DefaultLocale locale("en_GB");
  const Date farthest{1e13};
  // Without this check, two empty texts would pass the comparisons below.
  EXPECT_FALSE(Fmt::day(farthest).isEmpty());
  // 1.7e308 is close to the largest double, so even converting it to milliseconds would overflow
  // to infinity.
  for (const double seconds : {1e300, 1.7e308}) {
    EXPECT_EQ(Fmt::day(Date{seconds}), Fmt::day(farthest)) << seconds;
    EXPECT_EQ(Fmt::time(Date{seconds}), Fmt::time(farthest)) << seconds;
    EXPECT_EQ(Fmt::day(Date{-seconds}), Fmt::day(Date{-1e13})) << seconds;
  }
}

// The end falls on 6 March, but only its time is written. Japanese drops the hour's leading zero,
// and its date is followed by a space instead of a comma.
TEST(FmtTest, SessionRangeWritesTheStartsDayAndBothTimes) {
  ChairSession overMidnight;
  overMidnight.start = at(2025, 3, 5, 23, 50);
  overMidnight.end = at(2025, 3, 6, 0, 20);
  const struct {
    const char* locale;
    const char* text;
  } cases[] = {
      {"en_GB", "Wed, 5 Mar, 23:50\u201300:20"},
      {"en_US", "Wed, Mar 5, 11:50 PM\u201312:20 AM"},
      {"de_DE", "Mi., 5. M\u00e4rz, 23:50\u201300:20"},
      {"ja_JP", "3\u67085\u65e5(\u6c34) 23:50\u20130:20"},
  };
  for (const auto& c : cases) {
    const DefaultLocale locale(c.locale);
    EXPECT_EQ(plainSpaces(Fmt::sessionRange(overMidnight)), QString::fromUtf8(c.text)) << c.locale;
  }
}

TEST(FmtTest, RelativeNamesTheLargestUnitAndCountsDownRoundingUp) {
  const Date now{1741186800};
  const struct {
    double delta;
    const char* text;
  } cases[] = {
      {-30, "30 seconds ago"},
      {-60, "1 minute ago"},
      {-3599, "59 minutes ago"},  // what is past rounds down
      {-3600, "1 hour ago"},
      {-2 * 86400.0, "2 days ago"},
      {-8 * 86400.0, "1 week ago"},
      {-40 * 86400.0, "1 month ago"},
      {-800 * 86400.0, "2 years ago"},
      {-0.4, "now"},
      {0, "now"},
      {300, "in 5 minutes"},  // a fresh five-minute code
      {299, "in 5 minutes"},
      {240.5, "in 5 minutes"},
      {240, "in 4 minutes"},
      {61, "in 2 minutes"},
      {60, "in 1 minute"},
      {59.2, "in 1 minute"},  // rounded up to a whole minute, told as one
      {59, "in 59 seconds"},
      {0.5, "in 1 second"},  // never "in 0 seconds" while time is left
      {3599, "in 1 hour"},
      {6.5 * 86400, "in 1 week"},
  };
  const DefaultLocale locale("en_US");
  for (const auto& c : cases) {
    // The delta is added to a fixed now, so the result doesn't depend on when the test runs.
    EXPECT_EQ(Fmt::relative(now + c.delta, now), QString::fromUtf8(c.text)) << c.delta;
  }
}

// The rounding is the same in every language: 299 seconds ahead are five minutes in German, French
// and Japanese alike.
TEST(FmtTest, RelativeSpeaksTheLocalesLanguage) {
  const Date now{1741186800};
  const struct {
    const char* locale;
    double delta;
    const char* text;
  } cases[] = {
      {"de_DE", -7200, "vor 2 Stunden"},   {"de_DE", 299, "in 5 Minuten"},
      {"fr_FR", -7200, "il y a 2 heures"}, {"fr_FR", 299, "dans 5 minutes"},
      {"ja_JP", 299, "5 \u5206\u5f8c"},    {"en_GB", -86400, "1 day ago"},
  };
  for (const auto& c : cases) {
    const DefaultLocale locale(c.locale);
    EXPECT_EQ(Fmt::relative(now + c.delta, now), QString::fromUtf8(c.text))
        << c.delta << " in " << c.locale;
  }
}

TEST(FmtTest, MetricDistanceIgnoresTheLocalesMiles) {
  EXPECT_EQ(Fmt::distance(400, QLocale(u"en_US"_s), Fmt::Units::metric), u"400 m"_s);
  EXPECT_EQ(Fmt::distance(1234.5, QLocale(u"en_US"_s), Fmt::Units::metric), u"1.23 km"_s);
  // The same call without the units argument goes back to the locale's feet, which shows that the
  // argument made the difference.
  EXPECT_EQ(Fmt::distance(400, QLocale(u"en_US"_s)), u"1,312 ft"_s);
}

}  // namespace
}  // namespace oskavel

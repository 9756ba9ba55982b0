/*
 * Converts between instants and calendar days, either in the system's zone through the C library
 * or at a fixed offset from UTC. The base class builds startOfDay() and adding() on the virtual
 * dayOf() and startOf(), so both calendars share them. Day arithmetic runs on a plain count of
 * days since 1970, which takes care of month lengths and leap years. A failed conversion yields an
 * empty optional, which the shared methods pass on.
 */
#include "activity/Calendar.h"

#include <cmath>
#include <ctime>

namespace oskavel {

namespace {

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // gives era -1 and yoe 399, not era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves the origin to 1970. For 1970-01-01, era
  // is 4, doy 306 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDay civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1 =
  // 145999, which gives year 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return CivilDay{static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m),
                  static_cast<int>(d)};
}

// Instants the C library can represent without overflow in either direction.
constexpr double limit = 1e14;

class LocalCalendar final : public Calendar {
 public:
  std::optional<CivilDay> dayOf(Date date) const override {
    // Checked before the cast below, because converting a NaN or an out-of-range double to an
    // integer is undefined.
    if (!std::isfinite(date.secondsSince1970) || std::fabs(date.secondsSince1970) > limit) {
      return std::nullopt;
    }
    // Rounds down, so half a second before 1970 becomes second -1 and stays on the earlier side.
    const std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm local{};
    if (!localtime_r(&t, &local)) {
      return std::nullopt;
    }
    return CivilDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  std::optional<Date> startOf(CivilDay day) const override {
    std::tm local{};
    local.tm_year = day.year - 1900;
    local.tm_mon = day.month - 1;
    local.tm_mday = day.day;
    local.tm_isdst = -1;  // let the zone decide; a skipped midnight moves forward
    const std::time_t t = std::mktime(&local);
    // mktime() returns -1 on failure but also for the last second before 1970, so -1 is accepted
    // when the year is 1969.
    if (t == static_cast<std::time_t>(-1) && local.tm_year + 1900 != 1969) {
      return std::nullopt;
    }
    return Date{static_cast<double>(t)};
  }
};

class FixedOffsetCalendar final : public Calendar {
 public:
  explicit FixedOffsetCalendar(int offset) : offset_(offset) {}

  std::optional<CivilDay> dayOf(Date date) const override {
    if (!std::isfinite(date.secondsSince1970) || std::fabs(date.secondsSince1970) > limit) {
      return std::nullopt;
    }
    const double local = date.secondsSince1970 + offset_;
    // Rounding down keeps negative times on the right day: at offset 3600, instant -1800 is local
    // 1800 and falls on day 0, while at offset 0 it falls on day -1.
    return civilFromDays(static_cast<int64_t>(std::floor(local / 86400)));
  }

  std::optional<Date> startOf(CivilDay day) const override {
    const int64_t days = daysFromCivil(day.year, day.month, day.day);
    return Date{static_cast<double>(days) * 86400 - offset_};
  }

 private:
  int offset_;
};

}  // namespace

CivilDay CivilDay::adding(int64_t days) const {
  return civilFromDays(daysFromCivil(year, month, day) + days);
}

const Calendar& Calendar::current() {
  static const LocalCalendar calendar;
  return calendar;
}

std::unique_ptr<Calendar> Calendar::withOffset(int secondsEastOfUTC) {
  return std::make_unique<FixedOffsetCalendar>(secondsEastOfUTC);
}

std::optional<Date> Calendar::startOfDay(Date date) const {
  auto day = dayOf(date);
  if (!day) {
    return std::nullopt;
  }
  return startOf(*day);
}

std::optional<Date> Calendar::adding(int64_t days, Date date) const {
  auto day = dayOf(date);
  if (!day) {
    return std::nullopt;
  }
  auto start = startOf(*day);
  auto target = startOf(day->adding(days));
  if (!start || !target) {
    return std::nullopt;
  }
  return *target + (date - *start);
}

}  // namespace oskavel

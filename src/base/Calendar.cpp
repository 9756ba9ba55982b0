#include "base/Calendar.h"

#include <cmath>
#include <ctime>

namespace oskavel {

namespace {

// Instants the C library can represent without overflow in either direction.
constexpr double limit = 1e14;

bool representable(Date date) {
  return std::isfinite(date.secondsSince1970) && std::fabs(date.secondsSince1970) <= limit;
}

// The first instant of a day in the system's time zone. Every local day start the
// calendar gives comes from here.
std::optional<Date> localDayStart(CivilDay day) {
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  local.tm_isdst = -1;  // let the zone decide; a skipped midnight moves forward
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1) && local.tm_year + 1900 != 1969) {
    return std::nullopt;
  }
  return Date{static_cast<double>(t)};
}

class LocalCalendar final : public Calendar {
 public:
  // The zone in force at first use; the C library keeps it for the life of the process.
  LocalCalendar() { ::tzset(); }

  std::optional<CivilDay> dayOf(Date date) const override {
    if (!representable(date)) {
      return std::nullopt;
    }
    const std::time_t t = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm local{};
    if (!localtime_r(&t, &local)) {
      return std::nullopt;
    }
    return CivilDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  std::optional<Date> startOf(CivilDay day) const override { return localDayStart(day); }
};

class FixedOffsetCalendar final : public Calendar {
 public:
  explicit FixedOffsetCalendar(int offset) : offset_(offset) {}

  std::optional<CivilDay> dayOf(Date date) const override {
    if (!representable(date)) {
      return std::nullopt;
    }
    const double local = date.secondsSince1970 + offset_;
    return CivilDay::fromDaysSince1970(static_cast<int64_t>(std::floor(local / 86400)));
  }

  std::optional<Date> startOf(CivilDay day) const override {
    return Date{static_cast<double>(day.daysSince1970()) * 86400 - offset_};
  }

 private:
  int offset_;
};

}  // namespace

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

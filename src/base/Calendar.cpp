#include "base/Calendar.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace oskavel {

namespace {

// Instants the C library can represent without overflow in either direction.
constexpr double limit = 1e14;

bool representable(Date date) {
  return std::isfinite(date.secondsSince1970) && std::fabs(date.secondsSince1970) <= limit;
}

// The zone's offset from UTC at the instant, in seconds east; none when the C library
// cannot say. A pure function of the instant and the zone, unlike mktime, whose
// answer for a local time that happens twice depends on what it was asked before.
std::optional<int64_t> offsetAt(int64_t instant) {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm local{};
  if (!localtime_r(&t, &local)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(local.tm_gmtoff);
}

// The first instant of a day in the system's time zone: the earliest instant whose
// local date is that day. Every local day start the calendar gives comes from here.
//
// Local time is the instant plus the offset in force, and local midnight is at
// `midnight` (the day's first second counted as if in UTC). Walking forward from a
// day before, one span of constant offset at a time: within a span, local time
// reaches midnight at `midnight - offset`, unless the offset changes first; then
// the walk goes on from that change. So a midnight that happens twice (clocks turned
// back over it) starts the day at its first occurrence, and a skipped one at the
// change that skipped it.
std::optional<Date> localDayStart(CivilDay day) {
  const int64_t midnight = day.daysSince1970() * 86400;
  if (!representable(Date{static_cast<double>(midnight)})) {
    return std::nullopt;
  }
  // No zone is a day away from UTC, so local time there is still before the day.
  int64_t at = midnight - 86400;
  // A few changes at most fall within two days; the bound only stops a broken zone.
  for (int span = 0; span < 8; ++span) {
    const auto offset = offsetAt(at);
    if (!offset) {
      return std::nullopt;
    }
    if (at + *offset >= midnight) {
      return Date{static_cast<double>(at)};  // a change carried local time into the day
    }
    const int64_t reached = midnight - *offset;
    const auto then = offsetAt(reached);
    if (!then) {
      return std::nullopt;
    }
    if (*then == *offset) {
      return Date{static_cast<double>(reached)};
    }
    // The offset changed in (at, reached]: find the first second of the new one.
    int64_t before = at;
    int64_t after = reached;
    while (after - before > 1) {
      const int64_t middle = before + (after - before) / 2;
      const auto there = offsetAt(middle);
      if (!there) {
        return std::nullopt;
      }
      (*there == *offset ? before : after) = middle;
    }
    at = after;
  }
  return std::nullopt;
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

#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>

#include "activity/Date.h"

namespace oskavel {

// A day of the proleptic Gregorian calendar.
struct CivilDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend constexpr auto operator<=>(const CivilDay&, const CivilDay&) = default;

  // The day `days` later (earlier when negative), carrying into months and years.
  CivilDay adding(int64_t days) const;
};

// Maps instants to local calendar days and back. `current()` follows the system's time
// zone (TZ and /etc/localtime) as the user sees it; fixed offsets serve tests and UTC.
class Calendar {
 public:
  virtual ~Calendar() = default;

  static const Calendar& current();
  static std::unique_ptr<Calendar> withOffset(int secondsEastOfUTC);

  // The local day on which the instant falls; none when the zone cannot say.
  virtual std::optional<CivilDay> dayOf(Date date) const = 0;
  // The first instant of the local day (later than midnight where midnight is skipped).
  virtual std::optional<Date> startOf(CivilDay day) const = 0;

  std::optional<Date> startOfDay(Date date) const;
  // The same local time of day `days` calendar days away.
  std::optional<Date> adding(int64_t days, Date date) const;
};

}  // namespace oskavel

#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/CivilDay.h"
#include "base/Date.h"

namespace oskavel {

// Maps instants to local calendar days and back. `current()` follows the system's time
// zone (TZ and /etc/localtime) as the user sees it; fixed offsets serve tests and UTC.
// Implementations are immutable and safe from any thread.
class Calendar {
 public:
  virtual ~Calendar() = default;

  static const Calendar& current();
  static std::unique_ptr<Calendar> withOffset(int secondsEastOfUTC);

  // The local day on which the instant falls; none when the zone cannot say.
  virtual std::optional<CivilDay> dayOf(Date date) const = 0;
  // The first instant of the local day: the earliest whose local date is that day
  // (the first of two midnights where clocks go back over it, later than midnight
  // where midnight is skipped).
  virtual std::optional<Date> startOf(CivilDay day) const = 0;

  std::optional<Date> startOfDay(Date date) const;
  // The same local time of day `days` calendar days away.
  std::optional<Date> adding(int64_t days, Date date) const;
};

}  // namespace oskavel

#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace oskavel {

// A day of the proleptic Gregorian calendar.
struct CivilDay {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend constexpr auto operator<=>(const CivilDay&, const CivilDay&) = default;

  // The day of a count of days since 1970-01-01 (negative before it), and back.
  static CivilDay fromDaysSince1970(int64_t days);
  int64_t daysSince1970() const;

  // The day `days` later (earlier when negative), carrying into months and years.
  CivilDay adding(int64_t days) const;

  // The day key, "%04d-%02d-%02d".
  std::string text() const;
};

}  // namespace oskavel

#pragma once

#include <compare>

namespace oskavel {

// An instant, kept as seconds since 1970-01-01 00:00 UTC (fractions allowed): the form
// in which the sync coder writes dates, so a value survives a round trip exactly.
struct Date {
  double secondsSince1970 = 0;

  static Date now();
  // Far enough out that no real instant compares beyond them (years 1 and 4001).
  static constexpr Date distantPast() { return Date{-62135596800.0}; }
  static constexpr Date distantFuture() { return Date{64092211200.0}; }

  constexpr Date operator+(double seconds) const { return Date{secondsSince1970 + seconds}; }
  constexpr Date operator-(double seconds) const { return Date{secondsSince1970 - seconds}; }
  constexpr double operator-(Date other) const { return secondsSince1970 - other.secondsSince1970; }
  friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace oskavel

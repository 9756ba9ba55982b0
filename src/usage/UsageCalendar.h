#pragma once

#include <chrono>
#include <memory>

namespace oskavel {

// A year, month and day of a calendar.
struct CivilDate {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  bool operator==(const CivilDate&) const = default;
};

// The calendar and time zone in which the usage log makes its day keys. Fixed when
// the log is made; implementations are immutable and safe from any thread.
class UsageCalendar {
 public:
  using Date = std::chrono::system_clock::time_point;
  virtual ~UsageCalendar() = default;
  virtual CivilDate localDate(Date date) const = 0;
};

// The user's Gregorian calendar in the system's time zone (the C library's local time).
class SystemCalendar final : public UsageCalendar {
 public:
  static std::shared_ptr<const UsageCalendar> current();
  CivilDate localDate(Date date) const override;
};

// A Gregorian calendar at a fixed offset from UTC, for tests and for hosts without
// a time zone database.
class FixedOffsetCalendar final : public UsageCalendar {
 public:
  explicit FixedOffsetCalendar(std::chrono::seconds offset) : offset_(offset) {}
  CivilDate localDate(Date date) const override;

 private:
  std::chrono::seconds offset_;
};

}  // namespace oskavel

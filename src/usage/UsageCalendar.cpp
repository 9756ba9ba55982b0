#include "usage/UsageCalendar.h"

#include <ctime>

namespace oskavel {

std::shared_ptr<const UsageCalendar> SystemCalendar::current() {
  // The zone in force now; the C library keeps it for the life of the process.
  ::tzset();
  return std::make_shared<SystemCalendar>();
}

CivilDate SystemCalendar::localDate(Date date) const {
  std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) {
    return FixedOffsetCalendar(std::chrono::seconds(0)).localDate(date);
  }
  return {local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
          static_cast<unsigned>(local.tm_mday)};
}

CivilDate FixedOffsetCalendar::localDate(Date date) const {
  using namespace std::chrono;
  auto shifted = time_point_cast<seconds>(date) + offset_;
  year_month_day ymd{floor<days>(shifted)};
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day())};
}

}  // namespace oskavel

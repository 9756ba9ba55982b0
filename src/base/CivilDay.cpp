/*
 * Converts between civil dates and day counts by treating the year as starting on 1 March, so a
 * leap day falls last. Date arithmetic goes through the day count and back.
 */
#include "base/CivilDay.h"

#include <cstdio>

namespace oskavel {

// H. Hinnant's algorithms for days since 1970-01-01 and civil dates.

CivilDay CivilDay::fromDaysSince1970(int64_t days) {
  const int64_t z = days + 719468;
  // Division truncates towards zero, so the offset makes negative days round down: z = -1 gives
  // era -1 and doe 146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March: doy 306 gives mp 10, d 1 and m 1, so 1 January, which belongs to the
  // next civil year.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  return CivilDay{static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m),
                  static_cast<int>(d)};
}

int64_t CivilDay::daysSince1970() const {
  const int64_t m = month;
  const int64_t y = int64_t{year} - (m <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDay CivilDay::adding(int64_t days) const {
  return fromDaysSince1970(daysSince1970() + days);
}

std::string CivilDay::text() const {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace oskavel

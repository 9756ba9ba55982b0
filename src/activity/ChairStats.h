#pragma once

#include <string>
#include <vector>

#include "activity/ChairDay.h"
#include "activity/ChairSession.h"
#include "base/Calendar.h"
#include "base/Date.h"

namespace oskavel {

// Pure arithmetic over activity records: day keys, days summed from sessions, streaks.
struct ChairStats {
  // "%04d-%02d-%02d" of the date's local day; a day the calendar cannot give is all zeros.
  static std::string dayKey(Date date, const Calendar& calendar = Calendar::current());

  // The last `count` days ending with the day of `now`, oldest first, summed from the
  // sessions' minutes. Callers hand in only the sessions that can reach those days.
  static std::vector<ChairDay> days(const std::vector<ChairSession>& sessions, int count,
                                    Date now = Date::now(),
                                    const Calendar& calendar = Calendar::current());

  // Consecutive used days ending today, or yesterday while today is still unused.
  static int streak(const std::vector<ChairDay>& days);
};

}  // namespace oskavel

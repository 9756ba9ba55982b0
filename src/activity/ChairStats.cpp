/*
 * Sums session minutes into local calendar days and counts runs of used days. The day list is
 * built first, oldest to newest, and its start times then serve as the boundaries by which each
 * minute finds its day. Streaks are read from such a list, whose last entry stands for today.
 */
#include "activity/ChairStats.h"

namespace oskavel {

std::string ChairStats::dayKey(Date date, const Calendar& calendar) {
  return calendar.dayOf(date).value_or(CivilDay{}).text();
}

std::vector<ChairDay> ChairStats::days(const std::vector<ChairSession>& sessions, int count,
                                       Date now, const Calendar& calendar) {
  std::vector<ChairDay> result;
  if (count <= 0) {
    return result;
  }
  const auto todayStart = calendar.startOfDay(now);
  if (!todayStart) {
    return result;
  }
  const Date today = *todayStart;
  // With a count of 3 this visits 2, 1 and 0 days back, which gives oldest first. A day the
  // calendar cannot give is left out, so the result can be shorter than the count.
  for (int back = count - 1; back >= 0; --back) {
    const auto date = calendar.adding(-back, today);
    if (!date) {
      continue;
    }
    result.push_back(ChairDay{dayKey(*date, calendar), *date, 0, 0, 0, 0, 0, 0});
  }
  if (result.empty()) {
    return result;
  }
  std::vector<double> starts;
  starts.reserve(result.size());
  for (const auto& day : result) {
    starts.push_back(day.date.secondsSince1970);
  }
  const double end = calendar.adding(1, today).value_or(now).secondsSince1970;
  const int last = static_cast<int>(starts.size()) - 1;
  // A day ends where the next listed one starts, not after a fixed 86400 seconds, so days of 23 or
  // 25 hours at a clock change come out right.
  auto dayEnd = [&](int index) { return index < last ? starts[index + 1] : end; };

  std::vector<bool> counted(result.size());
  for (const auto& session : sessions) {
    counted.assign(result.size(), false);
    int found = -1;
    for (const auto& minute : session.minutes) {
      const double t = static_cast<double>(minute.minute) * 60;
      if (t < starts.front() || t >= end) {
        continue;
      }
      // Minutes of a session run forward, so the day found last usually holds the next.
      if (found < 0 || t < starts[found] || t >= dayEnd(found)) {
        int lo = 0;
        int hi = last;
        while (lo < hi) {
          // Rounding the middle up is required because the lower bound moves to it: with bounds 0
          // and 1, rounding down would pick 0 again and never finish. For a time in day 1 of 0 to
          // 2, it tries 1, then 2, and ends at 1.
          const int mid = lo + (hi - lo + 1) / 2;
          if (t >= starts[mid]) {
            lo = mid;
          } else {
            hi = mid - 1;
          }
        }
        found = lo;
      }
      ChairDay& day = result[found];
      day.connected += minute.connected;
      day.moving += minute.active + minute.game;
      day.game += minute.game;
      day.steps += minute.steps;
      day.meters += minute.meters.value_or(0);
      // A session counts once in each day it has minutes in, so one that runs past midnight adds 1
      // to both days.
      if (!counted[found]) {
        counted[found] = true;
        day.sessions += 1;
      }
    }
  }
  return result;
}

int ChairStats::streak(const std::vector<ChairDay>& days) {
  if (days.empty()) {
    return 0;
  }
  int index = static_cast<int>(days.size()) - 1;
  // Only the last day may be unused without ending the streak. Used, used, unused gives 2; used,
  // unused, unused gives 0.
  if (!days[index].used()) {
    if (days.size() == 1) {
      return 0;
    }
    index -= 1;
  }
  int count = 0;
  for (; index >= 0 && days[index].used(); --index) {
    count += 1;
  }
  return count;
}

}  // namespace oskavel

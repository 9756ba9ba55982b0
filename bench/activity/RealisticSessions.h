#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "activity/ChairSession.h"

namespace oskavel {

// Realistic use for the measurements: eight hours a day in three sessions, every minute
// with connected, active and game seconds, steps and metres. `firstDay` is the start
// of the first day (only the spacing matters); the same seed gives the same sessions.
inline std::vector<ChairSession> realisticSessions(int days, double firstDay) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> share(0.2, 0.9);
  std::uniform_int_distribution<int> stepsInMinute(0, 90);
  const int sessionMinutes[] = {180, 150, 150};
  const double sessionOffsets[] = {8 * 3600, 13 * 3600, 16.5 * 3600};
  std::vector<ChairSession> sessions;
  for (int day = 0; day < days; ++day) {
    for (int s = 0; s < 3; ++s) {
      const double start = firstDay + day * 86400.0 + sessionOffsets[s];
      ChairSession session;
      session.id = "0b5e8c7a-2f4d-4c1e-9a3b-" + std::to_string(100000000000 + day * 3 + s);
      session.serial = "OSK-4F21A9";
      session.start = Date{start};
      session.end = Date{start + sessionMinutes[s] * 60.0 - 3.7};
      session.estimator = "leg-travel/3";
      for (int m = 0; m < sessionMinutes[s]; ++m) {
        ChairMinute minute(static_cast<int64_t>(start / 60) + m);
        minute.connected = 60;
        minute.active = std::round(60 * share(random) * 10) / 10;
        minute.game = m % 7 == 0 ? 12.5 : 0;
        minute.steps = stepsInMinute(random);
        minute.meters = minute.steps * 0.7 + 0.013;
        minute.rev = 6;
        session.minutes.push_back(minute);
      }
      sessions.push_back(std::move(session));
    }
  }
  return sessions;
}

}  // namespace oskavel

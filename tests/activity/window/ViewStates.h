#pragma once

#include <QApplication>
#include <memory>

#include "activity/window/ActivityFixture.h"
#include "activity/window/ActivityView.h"
#include "activity/window/ActivityWindow.h"
#include "activity/window/GoalBar.h"
#include "activity/window/TodayRow.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {

// The Activity window over the fixture's sources, shown offscreen in the states the
// render tests draw.
struct ViewStates : ActivityFixture {
  // Today: 25 min moving with 1,500 steps over 1.2 km, and a short session that only
  // connected, which is not listed.
  void oneDay() {
    log.insert(session(todayStart + 9 * 3600, 25, 60, 60, 48));
    log.insert(session(todayStart + 11 * 3600, 1, 20));
  }

  // The last 20 days used, a rest day 25 days ago, 75 minutes today; two phones.
  void thirtyDays() {
    for (int back = 0; back < 30; ++back) {
      if (back == 25) {
        continue;
      }
      int minutes = back % 3 == 0 ? 0 : 4;  // now and then, before the streak
      if (back < 20) {
        minutes = back == 0 ? 75 : 20 + (back * 7) % 40;
      } else if (back == 20) {
        minutes = 0;
      }
      if (minutes > 0) {
        const int64_t steps = back == 0 ? 96 : 40 + (back * 13) % 50;
        log.insert(session(todayStart - back * day + 8 * 3600, minutes, 60, steps, steps * 0.7));
      }
    }
    usageMinutes(27, 14, 6);  // before the log: the usage history's minutes
    phones.paired = {
        {"phone-1", "Anna's iPhone", std::string(64, 'a'), Date{now0 - 20 * day}, Date{now0 - 300}},
        {"phone-2", "Work phone", std::string(64, 'b'), Date{now0 - 2 * day}, std::nullopt}};
    phones.online = {"phone-1"};
  }

  ActivityWindow& open(const QPalette* palette = nullptr) {
    window = std::make_unique<ActivityWindow>(sources(), ActivityWindow::Options{});
    if (palette) {
      window->setPalette(*palette);
    }
    window->present();
    settle();
    return *window;
  }

  // Lets layouts and the goal's animation finish.
  void settle() {
    QApplication::processEvents();
    spinUntil([this] { return !window->view().todayRow()->goalBar()->isAnimating(); });
    QApplication::processEvents();
  }

  std::unique_ptr<ActivityWindow> window;
};

}  // namespace oskavel::test

#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "support/keyserver/CoreApplication.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

// One test in a program of its own: it needs the process without a Qt application
// first and with one afterwards.
TEST(MainQueue, QtPosterQueuesOnTheApplicationAndWithoutOneDropsOrRunsAtOnce) {
  struct Case {
    const char* name;
    WithoutApplication without;
    bool runsWithoutApplication;
  };
  const Case cases[] = {
      {"drop", WithoutApplication::drop, false},
      {"run at once", WithoutApplication::runAtOnce, true},
  };
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  for (const Case& c : cases) {
    bool ran = false;
    qtMainQueue(c.without)([&] { ran = true; });
    EXPECT_EQ(ran, c.runsWithoutApplication) << c.name;
  }

  ensureCoreApplication();
  for (const Case& c : cases) {
    bool ran = false;
    std::thread::id ranOn;
    std::thread poster([&, queue = qtMainQueue(c.without)] {
      queue([&] {
        ran = true;
        ranOn = std::this_thread::get_id();
      });
    });
    poster.join();
    EXPECT_FALSE(ran) << c.name << ": the work waits for the event loop";
    EXPECT_TRUE(spinUntil([&] { return ran; })) << c.name;
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << c.name;
  }
}

}  // namespace
}  // namespace oskavel

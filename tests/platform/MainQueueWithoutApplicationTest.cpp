#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/MainQueue.h"

namespace oskavel {
namespace {

// A program without a Qt application: in tests, or once the application is gone.
TEST(MainQueue, WithoutAnApplicationTheQtPosterDropsTheWorkOrRunsItAtOnce) {
  struct Case {
    const char* name;
    WithoutApplication without;
    bool runs;
  };
  const Case cases[] = {
      {"drop", WithoutApplication::drop, false},
      {"run at once", WithoutApplication::runAtOnce, true},
  };
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  for (const Case& c : cases) {
    bool ran = false;
    qtMainQueue(c.without)([&] { ran = true; });
    EXPECT_EQ(ran, c.runs) << c.name;
  }
}

}  // namespace
}  // namespace oskavel

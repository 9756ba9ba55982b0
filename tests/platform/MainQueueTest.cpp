/*
 * Posts work from a second thread through qtMainQueue and checks that it waits for the event loop
 * and then runs on the test's thread. Both WithoutApplication values are tried, as they must make
 * no difference while an application exists.
 */
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

// The poster without a Qt application is tried in MainQueueWithoutApplicationTest.cpp.
TEST(MainQueue, QtPosterRunsWorkFromAnyThreadLaterOnTheApplicationsThread) {
  for (WithoutApplication without : {WithoutApplication::drop, WithoutApplication::runAtOnce}) {
    bool ran = false;
    std::thread::id ranOn;
    std::thread poster([&, queue = qtMainQueue(without)] {
      queue([&] {
        ran = true;
        ranOn = std::this_thread::get_id();
      });
    });
    poster.join();
    // The poster has been joined, so reading the flag here does not race with it.
    EXPECT_FALSE(ran) << "the work waits for the event loop";
    EXPECT_TRUE(spinUntil([&] { return ran; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace oskavel

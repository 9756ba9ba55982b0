#include "platform/NetworkThread.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>

#include "support/common/LateThreadEnd.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

TEST(NetworkThreadTest, WorkRunsOnTheNetworkThreadWithItsManager) {
  NetworkThread network;
  std::promise<std::pair<QThread*, QThread*>> where;
  ASSERT_TRUE(network.post([&](QNetworkAccessManager& manager) {
    where.set_value({QThread::currentThread(), manager.thread()});
  }));
  auto future = where.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  auto [current, managers] = future.get();
  EXPECT_EQ(current, network.thread());
  EXPECT_EQ(managers, network.thread());
  EXPECT_NE(current, QThread::currentThread());
}

TEST(NetworkThreadTest, WorkPostedBeforeStopStillRunsAndLaterWorkIsRefused) {
  NetworkThread network;
  std::atomic<int> ran{0};
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(network.post([&](QNetworkAccessManager&) { ++ran; }));
  }
  network.stop();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_FALSE(network.post([&](QNetworkAccessManager&) { ++ran; }));
  network.stop();  // a second stop is harmless
  EXPECT_EQ(ran.load(), 50);
}

TEST(NetworkThreadTest, DestroyingRightAfterStartRunsWhatWasPosted) {
  std::atomic<int> ran{0};
  for (int i = 0; i < 20; ++i) {
    NetworkThread network;
    network.post([&](QNetworkAccessManager&) { ++ran; });
  }
  EXPECT_EQ(ran.load(), 20);
}

// Work on the network thread (HTTPS, random bytes) keeps OpenSSL state for it. Once the
// thread's owner is gone, nothing of that is left for the process's exit, even when the
// thread itself is slow to end.
TEST(NetworkThreadTest, ItsThreadLeavesNothingOfOpenSslToTheExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LateThreadEnd end;
        {
          NetworkThread network;
          network.post([&](QNetworkAccessManager&) { end.hold(); });
        }
        end.exitProcess();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace oskavel

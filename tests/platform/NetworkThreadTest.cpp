#include "platform/NetworkThread.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>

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

}  // namespace
}  // namespace oskavel

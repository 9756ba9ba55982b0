/*
 * Checks that work posted to NetworkThread runs on its thread with a manager living there, that
 * stopping or destroying it first finishes what was posted, and that its threads may outlive the
 * start of the process's exit. Results cross back to the test's thread through promises and
 * atomics.
 */
#include "platform/NetworkThread.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>

#include "support/common/LateThreadEnd.h"
#include "support/https/LocalHttpsServer.h"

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
  // Waiting with a limit first turns work that never runs into a failure; get() alone would hang.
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
  // Read without any wait: stop() returns only after the 50 posted pieces of work have run.
  EXPECT_EQ(ran.load(), 50);
  EXPECT_FALSE(network.post([&](QNetworkAccessManager&) { ++ran; }));
  network.stop();  // a second stop is harmless
  EXPECT_EQ(ran.load(), 50);
}

// Nothing calls stop() here, so the destructor alone has to see the work through. `ran` is
// declared outside the loop and outlives all 20 threads.
TEST(NetworkThreadTest, DestroyingRightAfterStartRunsWhatWasPosted) {
  std::atomic<int> ran{0};
  for (int i = 0; i < 20; ++i) {
    NetworkThread network;
    network.post([&](QNetworkAccessManager&) { ++ran; });
  }
  EXPECT_EQ(ran.load(), 20);
}

// An HTTPS request leaves OpenSSL state on the network thread and on the thread of its
// own that QNetworkAccessManager runs HTTP on, which Qt waits for but does not join.
// Either may end while the process exits: the exit must leave that state to them.
TEST(NetworkThreadTest, ItsThreadsMayEndDuringTheExit) {
  // This style starts the test program afresh for the child, instead of going on in a fork of a
  // process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LateThreadEnd end;
        LocalHttpsServer server;
        server.serve("/feed", {.body = "ok"});
        {
          NetworkThread network;
          std::promise<int> status;
          network.post([&](QNetworkAccessManager& manager) {
            end.hold();
            QNetworkRequest request(QUrl(QString::fromStdString(server.url("/feed"))));
            request.setSslConfiguration(server.clientConfiguration());
            QNetworkReply* reply = manager.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [&status, reply] {
              status.set_value(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
              reply->deleteLater();
            });
          });
          auto answered = status.get_future();
          if (answered.wait_for(60s) != std::future_status::ready || answered.get() != 200) {
            // A failed or missing answer ends the child with 4, so it cannot pass for the clean
            // exit with 0 expected below.
            std::exit(4);
          }
        }
        server.stop();
        end.exitProcess();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace oskavel

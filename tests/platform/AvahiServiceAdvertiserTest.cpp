/*
 * Advertises a service through AvahiServiceAdvertiser and collects what its handler reports, with
 * or without a running avahi-daemon. Reports gathers the states under a mutex, and the tests block
 * on its condition variable until the first one arrives.
 */
#include "platform/linux/AvahiServiceAdvertiser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace oskavel {
namespace {

struct Reports {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<ServiceAdvertiser::State, std::string>> list;

  // The handler captures this, so Reports has to outlive the advertiser; both tests declare it
  // first for that reason.
  ServiceAdvertiser::Handler handler() {
    return [this](ServiceAdvertiser::State state, const std::string& error) {
      std::lock_guard lock(mutex);
      list.emplace_back(state, error);
      arrived.notify_all();
    };
  }
  bool waitForOne() {
    std::unique_lock lock(mutex);
    // The predicate also covers a report that came before the wait began.
    return arrived.wait_for(lock, std::chrono::seconds(30), [this] { return !list.empty(); });
  }
};

// Either outcome is a real answer of the responder here: announced where avahi-daemon
// runs, a described failure where it does not. What must never happen is silence.
TEST(AvahiServiceAdvertiserTest, ReportsWhetherTheServiceIsAnnounced) {
  Reports reports;
  {
    AvahiServiceAdvertiser advertiser;
    advertiser.advertise("oskavel-test", "_oskavel._tcp", 45678, reports.handler());
    ASSERT_TRUE(reports.waitForOne());
    // Declared after the advertiser, the lock is released before the advertiser is destroyed, so a
    // late handler call is not left waiting for the mutex.
    std::lock_guard lock(reports.mutex);
    const auto& [state, error] = reports.list.front();
    if (state == ServiceAdvertiser::State::failed) {
      EXPECT_FALSE(error.empty());
    } else {
      EXPECT_TRUE(error.empty());
    }
  }
}

TEST(AvahiServiceAdvertiserTest, NothingIsReportedAfterWithdraw) {
  Reports reports;
  AvahiServiceAdvertiser advertiser;
  advertiser.advertise("oskavel-test", "_oskavel._tcp", 45679, reports.handler());
  ASSERT_TRUE(reports.waitForOne());
  advertiser.withdraw();
  size_t count = 0;
  {
    std::lock_guard lock(reports.mutex);
    // Counted after withdraw() has returned: reports made up to then are allowed, later ones are
    // not.
    count = reports.list.size();
  }
  advertiser.withdraw();  // twice is harmless
  std::lock_guard lock(reports.mutex);
  EXPECT_EQ(reports.list.size(), count);
}

}  // namespace
}  // namespace oskavel

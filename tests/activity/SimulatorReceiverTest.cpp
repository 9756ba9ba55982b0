/*
 * Drives a SimulatorReceiver through an in-process bus, with a fixed clock and hooks that read or
 * count in the fixture. Delivered notifications pass through the receiver to the hub and end in
 * the SessionLog. Tests then compare the log, the posted pongs, the announcements and the hook
 * counters. Hub work runs inline and delivery needs no event loop, so results are checked straight
 * after each call. The preference must be set and the hub started before a receiver is.
 */
#include "activity/SimulatorReceiver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SyncWire.h"
#include "chair/protocol/StepEstimator.h"
#include "support/platform/InProcessNotificationBus.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

constexpr Activity::StepConstants kSteps{StepEstimators::calibrationCadence};

// Five seconds into a minute: 1741176005 = 29019600 * 60 + 5. Every time in these tests is an
// offset from this value.
constexpr double now = 1741176005;

// Keeps each announced sequence number, so a test can count how often the log's changes were made
// known.
class NoSync : public SyncAnnouncer {
 public:
  void start() override {}
  void stop() override {}
  void announce(int64_t seq) override { announced.push_back(seq); }
  void announceState(bool) override {}
  std::vector<int64_t> announced;
};

class SimulatorReceiverTest : public ::testing::Test {
 protected:
  SimulatorReceiverTest()
      : hub(log, sync, defaults, kSteps, [](std::function<void()> work) { work(); }) {
    defaults.set("SimulatorEnabled", true);
    hub.start("leg-travel/3");
  }

  // The hooks capture the fixture, not copies of its values, so a test can flip chairRunning after
  // the receiver has started and the next notification sees it.
  std::unique_ptr<SimulatorReceiver> makeReceiver() {
    SimulatorReceiver::Hooks hooks;
    hooks.chairIsRunning = [this] { return chairRunning; };
    hooks.syncChanged = [this] { syncChanges += 1; };
    hooks.refreshAccount = [this] { accountRefreshes += 1; };
    hooks.clock = [] { return Date{now}; };
    return std::make_unique<SimulatorReceiver>(hub, bus, defaults, hooks);
  }

  // The id, the estimator and the final 77 are values the sender has no say in, and the serial is
  // left out. The insert test relies on this to see which fields get replaced.
  std::string sessionJSON(double start, double end, std::string extra = {}) {
    ChairSession s{"CARRIED-ID",
                   std::nullopt,
                   Date{start},
                   Date{end},
                   {ChairMinute(int64_t(start / 60))},
                   "other-estimator",
                   77};
    auto json = SyncWire::encode(s).value();
    if (!extra.empty()) {
      json.insert(json.size() - 1, "," + extra);
    }
    return json;
  }

  int64_t pongValue(size_t index) {
    return std::get<int64_t>(bus.posted.at(index).second.at("chairLive"));
  }

  // Declaration order matters: the hub is constructed from log, sync and defaults, so they must
  // come before it.
  SessionLog log{std::nullopt};
  NoSync sync;
  MemoryDefaults defaults;
  Activity hub;
  InProcessNotificationBus bus;
  bool chairRunning = false;
  int syncChanges = 0;
  int accountRefreshes = 0;
};

TEST_F(SimulatorReceiverTest, OffWithoutThePreference) {
  defaults.remove("SimulatorEnabled");
  auto receiver = makeReceiver();
  receiver->start();
  EXPECT_EQ(bus.observerCount(), 0u);
  EXPECT_TRUE(bus.posted.empty());
  bus.deliver(SimulatorReceiver::ping, NotificationInfo{});
  EXPECT_TRUE(bus.posted.empty());
}

TEST_F(SimulatorReceiverTest, StartsOnceAndAnswersPingsWithTheChairsState) {
  auto receiver = makeReceiver();
  receiver->start();
  receiver->start();
  // One observer each for ping, record and insert. The second start adds none and posts no second
  // pong.
  EXPECT_EQ(bus.observerCount(), 3u);
  ASSERT_EQ(bus.posted.size(), 1u);
  EXPECT_EQ(bus.posted[0].first, "ch.oskavel.simulator.pong");
  EXPECT_EQ(pongValue(0), 0);
  chairRunning = true;
  // A ping counts even without information, unlike a record or an insert.
  bus.deliver(SimulatorReceiver::ping, std::nullopt);
  ASSERT_EQ(bus.posted.size(), 2u);
  EXPECT_EQ(pongValue(1), 1);
}

TEST_F(SimulatorReceiverTest, RecordsAreClampedToPlausibleFigures) {
  struct Case {
    const char* name;
    NotificationInfo info;
    bool recorded;
    double connected;
    double active;
    int64_t steps;
    // Expected to be 0.0 in rows that record steps without metres, and absent in rows with no
    // steps: 12.7 steps become 12 with 0.0 metres, while -5 metres without steps leave nothing.
    std::optional<double> meters;
  } cases[] = {
      {"over a minute", {{"connected", 90.0}}, true, 60, 0, 0, std::nullopt},
      {"no connected time", {{"connected", 0.0}}, false, 0, 0, 0, {}},
      {"connected missing", {{"active", 5.0}}, false, 0, 0, 0, {}},
      {"connected as text", {{"connected", std::string("30")}}, false, 0, 0, 0, {}},
      {"connected NaN", {{"connected", std::nan("")}}, false, 0, 0, 0, {}},
      {"active beyond connected", {{"connected", 30.0}, {"active", 100.0}}, true, 30, 30, 0, {}},
      {"too many steps", {{"connected", 10.0}, {"steps", 500.0}}, true, 10, 0, 300, 0.0},
      {"steps cut toward zero", {{"connected", 10.0}, {"steps", 12.7}}, true, 10, 0, 12, 0.0},
      {"negative metres", {{"connected", 10.0}, {"meters", -5.0}}, true, 10, 0, 0, std::nullopt},
      {"integers count as numbers",
       {{"connected", int64_t{20}}, {"steps", int64_t{4}}},
       true,
       20,
       0,
       4,
       0.0},
      {"NaN figures read as 0",
       {{"connected", 10.0},
        {"active", std::nan("")},
        {"steps", std::nan("")},
        {"meters", std::nan("")}},
       true,
       10,
       0,
       0,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Each row gets its own log and hub. With a shared log and the same clock, a record could
    // continue the previous row's session and the count of one would fail.
    SessionLog caseLog(std::nullopt);
    NoSync caseSync;
    Activity caseHub(caseLog, caseSync, defaults, kSteps, [](std::function<void()> w) { w(); });
    caseHub.start("leg-travel/3");
    InProcessNotificationBus caseBus;
    SimulatorReceiver::Hooks hooks;
    hooks.clock = [] { return Date{now}; };
    SimulatorReceiver receiver(caseHub, caseBus, defaults, hooks);
    receiver.start();
    caseBus.deliver(SimulatorReceiver::record, c.info);
    auto all = caseLog.all();
    // Must be an ASSERT: all[0] is read next and would be out of range on an empty log.
    ASSERT_EQ(all.size(), c.recorded ? 1u : 0u) << c.name;
    if (c.recorded) {
      const auto& m = all[0].minutes.at(0);
      EXPECT_EQ(m.connected, c.connected) << c.name;
      EXPECT_EQ(m.active, c.active) << c.name;
      EXPECT_EQ(m.steps, c.steps) << c.name;
      EXPECT_EQ(m.meters, c.meters) << c.name;
      EXPECT_EQ(all[0].estimator, "leg-travel/3") << c.name;
    }
  }
}

TEST_F(SimulatorReceiverTest, RecordsWhileAChairRunsOrWithoutInformationAreDropped) {
  auto receiver = makeReceiver();
  receiver->start();
  // The chair is idle here, so the missing information alone causes the drop. The second delivery
  // is well formed, so there only the running chair does.
  bus.deliver(SimulatorReceiver::record, std::nullopt);
  chairRunning = true;
  bus.deliver(SimulatorReceiver::record, NotificationInfo{{"connected", 10.0}});
  EXPECT_TRUE(log.all().empty());
}

TEST_F(SimulatorReceiverTest, RecordsTenSecondsApartContinueTheLastSession) {
  // Stamped 20 s before the clock. The new record's 10 s of connected time fill half of that,
  // which leaves the ten seconds between the two.
  log.record(10, 0, 0, 0, 0, "REAL1", "leg-travel/3", Date{now - 20});
  auto receiver = makeReceiver();
  receiver->start();
  bus.deliver(SimulatorReceiver::record, NotificationInfo{{"connected", 10.0}});
  EXPECT_EQ(log.all().size(), 1u);
  EXPECT_EQ(log.all()[0].serial, "REAL1");
}

TEST_F(SimulatorReceiverTest, InsertsAreCheckedStampedStoredAndAnnounced) {
  // The limits below are set around this session. One starting at now - 3601 overlaps its last
  // second and is refused; one ending at now - 7200 only touches its start and is accepted.
  log.insert(ChairSession{"stored", "LAST", Date{now - 7200}, Date{now - 3600}, {}, "e", 0});
  auto receiver = makeReceiver();
  receiver->start();
  // Refused rows come first so that each fails for its own reason. The one lasting 21601 s ends at
  // now - 8399, clear of the stored session, but would overlap the accepted row that starts at now
  // - 9000 if that were already in the log.
  struct Case {
    const char* name;
    std::string session;
    bool accepted;
  } cases[] = {
      {"ends when it starts", sessionJSON(now - 100, now - 100), false},
      {"ends 61 s in the future", sessionJSON(now - 100, now + 61), false},
      {"lasts 6 h and 1 s", sessionJSON(now - 30000, now - 30000 + 21601), false},
      {"overlaps a stored one by a second", sessionJSON(now - 3601, now - 3000), false},
      {"not a session", R"({"id":"x"})", false},
      {"ends exactly when a stored one starts", sessionJSON(now - 9000, now - 7200), true},
      {"ends 60 s in the future", sessionJSON(now - 100, now + 60), true},
      {"lasts 6 h", sessionJSON(now - 60000, now - 60000 + 21600), true},
  };
  size_t stored = 1;
  for (const auto& c : cases) {
    // Counted anew for each row, so an accepted insert must announce exactly once and a refused
    // one not at all.
    const auto announcedBefore = sync.announced.size();
    bus.deliver(SimulatorReceiver::insert, NotificationInfo{{"session", c.session}});
    stored += c.accepted ? 1 : 0;
    EXPECT_EQ(log.all().size(), stored) << c.name;
    EXPECT_EQ(sync.announced.size(), announcedBefore + (c.accepted ? 1 : 0)) << c.name;
  }
  // Three rows are accepted, and refused ones call neither hook.
  EXPECT_EQ(syncChanges, 3);
  EXPECT_EQ(accountRefreshes, 3);
  for (const auto& s : log.all()) {
    // This one went straight into the log, not through the receiver, so it keeps its own id and
    // estimator.
    if (s.id == "stored") {
      continue;
    }
    EXPECT_EQ(s.id.size(), 36u);
    EXPECT_NE(s.id, "CARRIED-ID");
    EXPECT_EQ(s.estimator, "leg-travel/3");
    EXPECT_EQ(s.serial, "LAST") << "an insert without a serial takes the last one's";
  }
  // A session of the wrong kind, a missing key and missing information are each dropped without
  // touching the log.
  bus.deliver(SimulatorReceiver::insert, NotificationInfo{{"session", int64_t{3}}});
  bus.deliver(SimulatorReceiver::insert, NotificationInfo{});
  bus.deliver(SimulatorReceiver::insert, std::nullopt);
  EXPECT_EQ(log.all().size(), stored);
}

}  // namespace
}  // namespace oskavel

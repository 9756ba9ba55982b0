#include "activity/Activity.h"
#include "chair/protocol/StepEstimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "activity/SessionLog.h"
#include "platform/DataFile.h"
#include "support/common/TempDir.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

constexpr Activity::StepConstants kSteps{StepEstimators::calibrationCadence};

// Five seconds past a full minute (1741176000 is 29019600 times 60), so feeds at t0 and t0 + 10
// fall into the same clock minute.
constexpr double t0 = 1741176005;

// Notes each call as a line of text in the order made, so one comparison checks the calls, their
// arguments and their order together.
class RecordingSync : public SyncAnnouncer {
 public:
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
  void announce(int64_t seq) override { calls.push_back("changed " + std::to_string(seq)); }
  void announceState(bool active) override {
    calls.push_back(std::string("state ") + (active ? "true" : "false"));
  }
  // Empties the list as it returns it, so each expectation sees only the calls made since the
  // previous take.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  std::vector<std::string> calls;
};

class ActivityTest : public ::testing::Test {
 protected:
  // The hub works on the log, sync and defaults declared before it. Keep it the last member:
  // members are built in declaration order and destroyed in reverse, so the hub goes first and the
  // folder last.
  ActivityTest()
      : log(dir.path() / "sessions.json"),
        hub(log, sync, defaults, kSteps,
            [this](std::function<void()> work) { queued.push_back(std::move(work)); }) {}

  // The queue is swapped out before it is walked, so work that queues more work does not change
  // the vector being iterated; the new work waits for the next call.
  void runQueued() {
    for (auto& work : std::exchange(queued, {})) {
      work();
    }
  }
  // Saves are written on the log's thread; this waits for them.
  bool savedOnDisk() {
    log.flush();
    return std::filesystem::exists(dir.path() / "sessions.json");
  }
  // Reads through a second log, so the number counts the journal as well as the file, as the next
  // launch would see it.
  int64_t seqOnDisk() {
    log.flush();
    return SessionLog(dir.path() / "sessions.json").seq();
  }

  TempDir dir;
  SessionLog log;
  RecordingSync sync;
  MemoryDefaults defaults;
  std::vector<std::function<void()>> queued;
  Activity hub;
};

// The save interval is measured between feed times, not by the wall clock: the feed at t0 saves,
// t0 + 10 does not, and t0 + 60 does, taking the skipped change with it, so the number on disk
// goes from 1 straight to 3.
TEST_F(ActivityTest, FeedsAnnounceChangesAndSaveAtMostOnceAMinute) {
  hub.start("leg-travel/3");
  EXPECT_EQ(sync.take(), std::vector<std::string>{"start"});

  hub.record(10, 5, 0, 3, 2.1, "ab", "leg-travel/3", Date{t0});
  EXPECT_EQ(sync.take(), (std::vector<std::string>{"changed 1", "state true"}));
  EXPECT_EQ(seqOnDisk(), 1) << "the first feed after launch saves at once";

  // The chair was already active, so only the new number is announced; the state is sent when it
  // changes.
  hub.record(10, 5, 0, 3, 2.1, "ab", "leg-travel/3", Date{t0 + 10});
  EXPECT_EQ(sync.take(), std::vector<std::string>{"changed 2"});
  EXPECT_EQ(seqOnDisk(), 1) << "10 s after the last save";

  hub.record(10, 5, 0, 3, 2.1, "ab", "leg-travel/3", Date{t0 + 60});
  EXPECT_EQ(seqOnDisk(), 3) << "60 s after the last save";
  sync.take();

  // A feed without connected time leaves the log's number alone but still ends the active state.
  hub.record(0, 0, 0, 0, 0, "ab", "leg-travel/3", Date{t0 + 70});
  EXPECT_EQ(sync.take(), std::vector<std::string>{"state false"}) << "no change to announce";
  EXPECT_FALSE(hub.isActive());
}

TEST_F(ActivityTest, StartDoesNotAnnounceTheLoadedLog) {
  // These forty records go into the log behind the hub's back, so its number is already 40 when
  // the hub starts. The hub's first feed must then announce 41, the log's number, and not 1, a
  // count of its own feeds.
  for (int i = 0; i < 40; ++i) {
    log.record(10, 0, 0, 0, 0, "A", "e", Date{t0 + i * 10});
  }
  hub.start("leg-travel/3");
  sync.take();
  hub.record(10, 0, 0, 0, 0, "A", "leg-travel/3", Date{t0 + 400});
  EXPECT_EQ(sync.take().front(), "changed 41");
}

TEST_F(ActivityTest, SimulatedRecordsLeaveTheActiveFlagAndInsertsAlwaysSave) {
  hub.start("leg-travel/3");
  sync.take();
  // No estimator is passed here; the session gets the one given to start, and its game time stays
  // 0.
  hub.recordSimulated(10, 5, 2, 1, "SIM", Date{t0});
  EXPECT_EQ(sync.take(), std::vector<std::string>{"changed 1"});
  EXPECT_FALSE(hub.isActive());
  EXPECT_EQ(log.all().at(0).estimator, "leg-travel/3");
  EXPECT_EQ(log.all().at(0).minutes.at(0).game, 0);

  // Only the insert itself can account for this save, because no later feed comes in to make the
  // minute's save due.
  hub.insertSimulated(ChairSession{"x", "SIM", Date{t0 - 5000}, Date{t0 - 4000}, {}, "e", 0});
  EXPECT_EQ(sync.take(), std::vector<std::string>{"changed 2"});
  EXPECT_EQ(seqOnDisk(), 2);
}

TEST_F(ActivityTest, StopWritesPendingChangesBeforeStoppingTheServer) {
  hub.start("e");
  hub.record(10, 0, 0, 0, 0, "A", "e", Date{t0});
  // Ten seconds after the first feed no save is due, so this change is still only in memory when
  // stop is called. The log read below has number 2 without a flush in the test, which shows that
  // stop waits for its write.
  hub.record(10, 0, 0, 0, 0, "A", "e", Date{t0 + 10});
  sync.take();
  hub.stop();
  EXPECT_EQ(sync.take(), std::vector<std::string>{"stop"});
  EXPECT_EQ(SessionLog(dir.path() / "sessions.json").seq(), 2);
}

// Between them the minute's saves go into the open session's journal; when the chair
// stops being used, and at quit, the file itself holds the whole log.
TEST_F(ActivityTest, TheFileAloneHoldsTheLogWhenTheChairStopsBeingUsedAndAtStop) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "stop" : "chair no longer used");
    TempDir folder;
    const auto path = folder.path() / "sessions.json";
    SessionLog fileLog(path);
    RecordingSync announcer;
    Activity activity(fileLog, announcer, defaults, kSteps, [](std::function<void()>) {});
    activity.start("e");
    activity.record(10, 0, 0, 0, 0, "A", "e", Date{t0});
    // Waiting here puts the first save, which writes the whole file, on disk before the next one
    // is asked for.
    fileLog.flush();
    activity.record(10, 0, 0, 0, 0, "A", "e", Date{t0 + 60});
    fileLog.flush();
    // Decodes the file alone, without the journal, so it still shows number 1 although two feeds
    // have been saved.
    EXPECT_EQ(SessionLog::decode(DataFile::read(path).value_or(""))->seq, 1)
        << "the minute's save went into the journal";
    if (quit) {
      activity.stop();
    } else {
      // A feed without connected time marks the chair as no longer used. It adds no change, so the
      // whole file ends at number 2 in both rounds.
      activity.record(0, 0, 0, 0, 0, "A", "e", Date{t0 + 70});
      fileLog.flush();
    }
    auto whole = SessionLog::decode(DataFile::read(path).value_or(""));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->seq, 2);
  }
}

// The travel scale is the stride divided by the knee travel per step: 0.7 / 0.175 = 4. A stored
// value that is negative or of the wrong type counts as absent, so the defaults stay in force.
TEST_F(ActivityTest, StepScalingDefaultsWithoutPreferences) {
  EXPECT_DOUBLE_EQ(hub.stride(), 0.7);
  EXPECT_DOUBLE_EQ(hub.kneeTravelPerStep(), 0.175);
  EXPECT_DOUBLE_EQ(hub.travelScale(), 4);
  EXPECT_FALSE(hub.isCalibrated());
  defaults.set("strideLength", -1.0);
  defaults.set("kneeTravelPerStep", std::string("text"));
  EXPECT_DOUBLE_EQ(hub.stride(), 0.7);
  EXPECT_DOUBLE_EQ(hub.kneeTravelPerStep(), 0.175);
}

// The knee travel per step is the measured distance divided by the steps expected in that time,
// rounded to a millimetre and capped at 1 m. 11 m in 60 s gives 0.1, so about 110 steps a minute
// are expected; 500 m would give about 4.5 and is stored as 1.0; 0.21 m gives about 0.0019 and is
// stored as 0.002. A distance of 0.2 m, a NaN or zero seconds stores nothing and leaves the scale
// alone.
TEST_F(ActivityTest, CalibrationStoresTheKneeTravelPerStep) {
  struct Case {
    double rawMeters;
    double seconds;
    std::optional<double> stored;
    const char* text;
  } cases[] = {
      {0.2, 60, std::nullopt,
       "Hardly any movement was measured. Try again, moving your legs as if walking."},
      {std::nan(""), 60, std::nullopt,
       "Hardly any movement was measured. Try again, moving your legs as if walking."},
      {5, 0, std::nullopt,
       "Hardly any movement was measured. Try again, moving your legs as if walking."},
      {11, 60, 0.1, "Calibrated: 10.0 cm of knee travel counts as one step."},
      {500, 60, 1.0, "Calibrated: 100.0 cm of knee travel counts as one step."},
      {0.21, 60, 0.002, "Calibrated: 0.2 cm of knee travel counts as one step."},
  };
  for (const auto& c : cases) {
    MemoryDefaults prefs;
    // This hub runs its queued work at once, so the scale callback has already happened when the
    // expectations are checked.
    Activity calibrating(log, sync, prefs, kSteps, [](std::function<void()> work) { work(); });
    std::vector<double> scales;
    calibrating.onTravelScale = [&](double scale) { scales.push_back(scale); };
    calibrating.applyCalibration(c.rawMeters, c.seconds);
    EXPECT_EQ(calibrating.lastCalibration(), c.text) << c.rawMeters;
    if (c.stored) {
      EXPECT_NEAR(prefs.doubleValue("kneeTravelPerStep"), *c.stored, 1e-12) << c.rawMeters;
      ASSERT_EQ(scales.size(), 1u);
      // The fresh preferences hold no stride, so the default 0.7 applies: a stored 0.1 gives a
      // scale of 7.
      EXPECT_NEAR(scales[0], 0.7 / *c.stored, 1e-9);
      EXPECT_TRUE(calibrating.isCalibrated());
    } else {
      EXPECT_FALSE(prefs.has("kneeTravelPerStep")) << c.rawMeters;
      EXPECT_TRUE(scales.empty());
    }
  }
}

TEST_F(ActivityTest, StrideFromAPhoneIsStoredAndPassedOnThroughTheMainQueue) {
  std::vector<std::string> calls;
  hub.onTravelScale = [&](double scale) { calls.push_back("scale " + std::to_string(scale)); };
  hub.onStride = [&](double stride) { calls.push_back("stride " + std::to_string(stride)); };

  hub.setStride(0.75);
  EXPECT_DOUBLE_EQ(defaults.doubleValue("strideLength"), 0.75);
  EXPECT_TRUE(calls.empty()) << "callbacks wait for the main queue";
  runQueued();
  EXPECT_EQ(calls, (std::vector<std::string>{"scale " + std::to_string(0.75 / 0.175),
                                             "stride " + std::to_string(0.75)}));

  // 0.7505 is too close to the stored 0.75 to count as a change, 2.5 and 0.19 lie outside the
  // range, and the last two are not finite. The limits themselves, 2 and 0.2, are accepted below.
  for (double ignored : {0.7505, 2.5, 0.19, std::nan(""), double(INFINITY)}) {
    hub.setStride(ignored);
    EXPECT_TRUE(queued.empty()) << ignored;
  }
  EXPECT_DOUBLE_EQ(defaults.doubleValue("strideLength"), 0.75);
  hub.setStride(2);
  EXPECT_DOUBLE_EQ(defaults.doubleValue("strideLength"), 2);
  hub.setStride(0.2);
  EXPECT_DOUBLE_EQ(defaults.doubleValue("strideLength"), 0.2);
  hub.onTravelScale = nullptr;
  hub.onStride = nullptr;
  runQueued();  // callbacks unset by the time the work runs do nothing
}

TEST(ActivityServerTest, AHandBuiltHubHasNoPhoneServer) {
  // Without a path the log lives in memory only, so this test needs no folder.
  SessionLog log(std::nullopt);
  RecordingSync sync;
  MemoryDefaults defaults;
  Activity hub(log, sync, defaults, kSteps, [](std::function<void()> work) { work(); });
  EXPECT_EQ(hub.syncServer(), nullptr);
}

}  // namespace
}  // namespace oskavel

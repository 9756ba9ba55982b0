// The controller's state, event handling and output passes on a clock the test sets.
#include "chair/controller/OskavelController.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HandDrivenOptions.h"
#include "OskavelControllerTestAccess.h"
#include "chair/keys/KeyStore.h"
#include "chair/protocol/ParserFixtures.h"
#include "engine/core/Engine.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using Access = OskavelControllerTestAccess;
using Import = OskavelController::ImportResult;
using Status = OskavelController::Status;
using test::KeyCall;

const OskavelKeys otherPair{std::string(32, 'c'), std::string(32, 'd')};
const Bytes strangerK1(16, 0x5a);
const Bytes strangerK2(16, 0xa5);

// A strong frame of the neutral pose under the two keys.
Bytes strongPose(const Bytes& k1, const Bytes& k2) {
  return ChairRecords::strongPose({}, k1, k2, testkeys::iv);
}

class ControllerPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.sink = sink;
    OskavelControllerOptions options = handDrivenOptions([this] { return clock; });
    // Main-thread work waits for the test to run it.
    options.mainQueue = [this](std::function<void()> block) { mainQueue.push_back(block); };
    controller = std::make_unique<OskavelController>(engine, keyStore, defaults, options);
    controller->onCalibrated = [this](double raw, double seconds) {
      calibrated.push_back({raw, seconds});
    };
  }

  bool frame(const std::array<double, 7>& v, const std::string& format = "plain") {
    return Access::feed(*controller, link, {OskavelEvent::frame({v, format})});
  }
  // Frames 10 ms apart until the engine has its neutral pose.
  void sitStill() {
    for (int i = 0; i < 15; ++i) {
      clock += 0.01;
      frame({});
    }
  }
  // Both shells forward in steps a jump detector lets through, one output pass per frame.
  void leanForward(Access::OutputState& state, double degrees = 20) {
    for (double p = 2; p <= degrees; p += 2) {
      clock += 0.01;
      frame({p, 0, 0, p, 0, 0, 0});
      Access::pass(*controller, state, clock);
    }
  }
  void linkUp() {
    Access::linkUp(*controller, link);
    sitStill();
  }

  TempDir dir;
  MemoryDefaults defaults;
  KeyStore keyStore{dir.path()};
  Engine engine;
  std::shared_ptr<test::RecordingSink> sink = std::make_shared<test::RecordingSink>();
  double clock = 100;
  std::vector<std::function<void()>> mainQueue;
  std::vector<std::pair<double, double>> calibrated;
  RecordingSerialLink link{"/dev/ttyACM7"};
  std::unique_ptr<OskavelController> controller;
};

TEST_F(ControllerPasses, StatusFollowsTheLinkAndTheAgeOfTheNewestFrame) {
  EXPECT_EQ(controller->status(), Status::searching());
  EXPECT_EQ(controller->connectedSerial(), std::nullopt);
  Access::linkUp(*controller, link);
  EXPECT_EQ(controller->status(), Status::waiting("/dev/ttyACM7"));
  EXPECT_TRUE(frame({}, "ecb"));  // the first frame after more than 1 s is a change
  clock += 0.99;
  EXPECT_EQ(controller->status(), Status::running(std::nullopt, "ecb"));
  clock += 0.01;
  EXPECT_EQ(controller->status(), Status::waiting("/dev/ttyACM7"));
  EXPECT_FALSE(frame({}));  // a frame within the second is not
  Access::linkEnd(*controller);
  EXPECT_EQ(controller->status(), Status::searching());
}

TEST_F(ControllerPasses, TheTwentyFirstUndecryptableFrameIsTheChange) {
  Access::linkUp(*controller, link);
  for (int i = 1; i <= 22; ++i) {
    bool changed = Access::feed(*controller, link, {OskavelEvent::encryptedNoKey()});
    EXPECT_EQ(changed, i == 21) << i;
    EXPECT_EQ(controller->status().kind, i <= 20 ? Status::Kind::waiting : Status::Kind::needsKeys)
        << i;
  }
  // A good frame clears the trouble.
  frame({});
  EXPECT_EQ(controller->status().kind, Status::Kind::running);
}

TEST_F(ControllerPasses, MacFailuresWeighMoreThanMissingKeys) {
  Access::linkUp(*controller, link);
  std::vector<OskavelEvent> events(30, OskavelEvent::encryptedNoKey());
  events.insert(events.end(), 21, OskavelEvent::macFailed());
  Access::feed(*controller, link, events);
  EXPECT_EQ(controller->status(), Status::wrongKeys(std::nullopt));
}

TEST_F(ControllerPasses, AnIdentityAnswerNamesTheChairAndPicksItsKeys) {
  keyStore.save(testkeys::pair, "SERIAL-A", true);
  keyStore.save(otherPair, "SERIAL-B", true);
  Access::linkUp(*controller, link);
  // Two stored: none is taken before the chair names itself. Frames under a pair
  // nobody stored are then undecryptable, not failed checks under a chosen pair.
  for (int i = 0; i < 21; ++i) {
    Access::read(*controller, link, strongPose(strangerK1, strangerK2));
  }
  EXPECT_EQ(controller->status(), Status::needsKeys(std::nullopt));
  OskavelID id{"serial-a", Bytes(16, 1), Bytes(16, 2)};
  EXPECT_TRUE(Access::feed(*controller, link, {OskavelEvent::id(id)}));
  EXPECT_FALSE(Access::feed(*controller, link, {OskavelEvent::id(id)}));
  EXPECT_EQ(controller->connectedSerial(), "serial-a");
  // Its own pair reads its very next frame.
  Access::read(*controller, link, strongPose(testkeys::k1, testkeys::k2));
  EXPECT_EQ(controller->status(), Status::running("serial-a", "strong"));
}

TEST_F(ControllerPasses, AStoredPairThatFitsTheNewestStrongFrameIsTakenWithoutCounting) {
  keyStore.save(otherPair, "OTHER", true);
  keyStore.save(testkeys::pair, "MINE", true);
  Access::linkUp(*controller, link);
  Bytes pose = strongPose(testkeys::k1, testkeys::k2);
  // No keys yet: the frame is undecryptable, and the stored pair that fits it is taken.
  EXPECT_FALSE(Access::read(*controller, link, pose));
  // That frame was not counted: twenty more undecryptable ones do not show yet.
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(Access::feed(*controller, link, {OskavelEvent::encryptedNoKey()})) << i;
  }
  EXPECT_EQ(controller->status().kind, Status::Kind::waiting);
  // The next frame is read.
  EXPECT_TRUE(Access::read(*controller, link, pose));
  EXPECT_EQ(controller->status(), Status::running(std::nullopt, "strong"));
}

TEST_F(ControllerPasses, ANewLinkStartsWithACleanParser) {
  keyStore.save(testkeys::pair, "MINE", true);
  Access::linkUp(*controller, link);
  Bytes pose = strongPose(testkeys::k1, testkeys::k2);
  Access::read(*controller, link, pose);
  ASSERT_EQ(controller->status().kind, Status::Kind::running);
  // The chair's newest strong frame checks a pair imported for it.
  ASSERT_EQ(controller->importKeys({"MINE", otherPair}),
            Import::mismatch("MINE", false, std::nullopt));
  Access::read(*controller, link, Bytes(pose.begin(), pose.begin() + 20));  // cut mid-frame
  Access::linkEnd(*controller);
  Access::linkUp(*controller, link);
  // The rest of the cut frame finds nothing of it left to complete...
  Access::read(*controller, link, Bytes(pose.begin() + 20, pose.end()));
  EXPECT_EQ(controller->status().kind, Status::Kind::waiting);
  // ...and the last link's strong frame checks nothing any more.
  EXPECT_EQ(controller->importKeys({"MINE", otherPair}), Import::savedUnverified("MINE"));
}

// What becomes of held keys when the chair goes quiet, when its link ends and when a
// game takes over is shown with every other such path in
// tests/app/ReleaseHeldKeysTest.cpp.
TEST_F(ControllerPasses, AQuietChairCountsNoLiveSeconds) {
  auto state = Access::outputState(clock);
  linkUp();
  leanForward(state);
  EXPECT_GT(controller->takeUsage().live, 0);
  clock += 0.5;
  for (int i = 0; i < 5; ++i) {
    clock += 0.01;
    Access::pass(*controller, state, clock);
  }
  EXPECT_EQ(controller->takeUsage().live, 0);
}

TEST_F(ControllerPasses, AStallTicksTheEngineWithAtMostFiftyMilliseconds) {
  linkUp();
  auto state = Access::outputState(clock);
  controller->takeUsage();
  clock += 0.4;  // the chair is still live, but the pass is late
  Access::pass(*controller, state, clock);
  EXPECT_DOUBLE_EQ(controller->takeUsage().live, 0.05);
  clock += 0.004;
  Access::pass(*controller, state, clock);
  EXPECT_NEAR(controller->takeUsage().live, 0.004, 1e-9);
}

TEST_F(ControllerPasses, MovingSecondsOnlyWhileAnAxisIsAboveTheFloor) {
  auto state = Access::outputState(clock);
  linkUp();
  controller->takeUsage();
  for (int i = 0; i < 10; ++i) {
    clock += 0.01;
    frame({});
    Access::pass(*controller, state, clock);
  }
  auto still = controller->takeUsage();
  EXPECT_GT(still.live, 0);
  EXPECT_EQ(still.moving, 0);
  leanForward(state);
  auto moving = controller->takeUsage();
  EXPECT_GT(moving.moving, 0);
  EXPECT_LE(moving.moving, moving.live);
}

TEST_F(ControllerPasses, APlayingGameTakesTheChairUntilItPauses) {
  engine.setMode(Mode::wasd);
  auto state = Access::outputState(clock);
  linkUp();
  leanForward(state);
  ASSERT_EQ(sink->keyCalls(GameKey::w, true), 1);
  controller->takeUsage();
  sink->clear();
  for (int i = 0; i < 10; ++i) {
    clock += 0.01;
    frame({20, 0, 0, 20, 0, 0, 0});
    auto payload = Access::pass(*controller, state, clock, 1, 1);
    if (payload) {
      auto json = nlohmann::json::parse(*payload);
      EXPECT_EQ(json["wasd"], nlohmann::json::array({"w"}));
    }
  }
  EXPECT_EQ(sink->keyCalls(GameKey::w, true), 0) << "the desktop gets no key";
  auto usage = controller->takeUsage();
  EXPECT_GT(usage.game, 0);
  EXPECT_EQ(usage.moving, 0);
  bool gameMode = false;
  controller->withEngine([&](Engine& e) { gameMode = e.gameMode(); });
  EXPECT_TRUE(gameMode);
  // The game pauses: the desktop gets the chair back.
  for (int i = 0; i < 3; ++i) {
    clock += 0.01;
    frame({20, 0, 0, 20, 0, 0, 0});
    Access::pass(*controller, state, clock, 1, 0);
  }
  EXPECT_EQ(sink->keyCalls(GameKey::w, true), 1);
}

TEST_F(ControllerPasses, GamesGetAFrameOnEverySecondPass) {
  auto state = Access::outputState(clock);
  linkUp();
  std::vector<bool> sent;
  for (int i = 0; i < 6; ++i) {
    clock += 0.01;
    sent.push_back(Access::pass(*controller, state, clock, i < 4 ? 1 : 0, 0).has_value());
  }
  EXPECT_EQ(sent, (std::vector<bool>{false, true, false, true, false, false}));
}

// So that a release made right after stop is the last word on what is held.
TEST_F(ControllerPasses, AfterStopAPassLetsGoAndPressesNothing) {
  engine.setMode(Mode::wasd);
  auto state = Access::outputState(clock);
  linkUp();
  leanForward(state);
  ASSERT_EQ(sink->keyCalls(GameKey::w, true), 1);
  controller->stop();
  sink->clear();
  for (int i = 0; i < 3; ++i) {
    clock += 0.01;
    frame({20, 0, 0, 20, 0, 0, 0});
    Access::pass(*controller, state, clock);
  }
  EXPECT_EQ(sink->outputCalls(), (std::vector<test::SinkCall>{KeyCall{GameKey::w, false}}));
}

TEST_F(ControllerPasses, PassesThatFramesBringForwardDoNotSpeedUpTheGameFrames) {
  auto state = Access::outputState(clock);
  linkUp();
  std::vector<bool> sent;
  for (bool onSchedule : {true, false, true, false, false, true, true}) {
    clock += 0.004;
    sent.push_back(
        Access::fullPass(*controller, state, clock, 1, 0, onSchedule).gameFrame.has_value());
  }
  EXPECT_EQ(sent, (std::vector<bool>{false, false, true, false, false, false, true}));
}

// The loop parks only when a pass has nothing to do and nothing but a wake can give
// it work: no live chair (whose keys the pass has just released), no game to feed,
// no demo.
TEST_F(ControllerPasses, TheLoopParksOnlyWithoutALiveChairAGameOrTheDemo) {
  struct Case {
    const char* what;
    double frameAge;
    int clients;
    bool demo;
    bool idle;
  } cases[] = {
      {"live chair", 0.1, 0, false, false},
      {"chair quiet for half a second", 0.5, 0, false, true},
      {"quiet chair, a game connected", 0.5, 1, false, false},
      {"live chair, a game connected", 0.1, 1, false, false},
      {"no chair ever", -1, 0, false, true},
      {"demo", 0.5, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OskavelControllerOptions options = handDrivenOptions([this] { return clock; });
    options.demo = c.demo;
    OskavelController parked(engine, keyStore, defaults, options);
    auto state = Access::outputState(clock);
    if (c.frameAge >= 0) {
      Access::linkUp(parked, link);
      Access::feed(parked, link, {OskavelEvent::frame({{}, "plain"})});
      clock += c.frameAge;
    }
    for (bool onSchedule : {true, false}) {
      EXPECT_EQ(Access::fullPass(parked, state, clock, c.clients, 0, onSchedule).idle, c.idle);
    }
  }
}

TEST_F(ControllerPasses, TheGameFrameListsWasdKeysOnlyInWasdMode) {
  struct Case {
    Mode mode;
    std::optional<nlohmann::json> wasd;
  } cases[] = {{Mode::wasd, nlohmann::json::array({"w"})}, {Mode::mouse, std::nullopt}};
  for (const auto& c : cases) {
    engine.setMode(c.mode);
    auto state = Access::outputState(clock);
    linkUp();
    std::optional<std::string> last;
    for (double p = 2; p <= 20; p += 2) {
      clock += 0.01;
      frame({p, 0, 0, p, 0, 0, 0});
      if (auto payload = Access::pass(*controller, state, clock, 1, 1)) {
        last = payload;
      }
    }
    ASSERT_TRUE(last.has_value());
    auto json = nlohmann::json::parse(*last);
    EXPECT_EQ(json["type"], "axes");
    EXPECT_EQ(json["connected"], true);
    EXPECT_TRUE(json["axes"].contains("pitch"));
    EXPECT_GT(json["t"].get<double>(), 0);
    if (c.wasd) {
      EXPECT_EQ(json["wasd"], *c.wasd);
    } else {
      EXPECT_FALSE(json.contains("wasd"));
    }
    Access::linkEnd(*controller);
  }
}

TEST_F(ControllerPasses, TakingUsageDrainsTheCounters) {
  auto state = Access::outputState(clock);
  linkUp();
  leanForward(state);
  auto first = controller->takeUsage();
  EXPECT_GT(first.live, 0);
  auto second = controller->takeUsage();
  EXPECT_EQ(second.live, 0);
  EXPECT_EQ(second.moving, 0);
  EXPECT_EQ(second.game, 0);
  EXPECT_EQ(second.steps, 0);
  EXPECT_EQ(second.meters, 0);
}

TEST_F(ControllerPasses, ACalibrationWindowReportsOnceOnTheMainQueue) {
  linkUp();
  controller->startCalibration();
  ASSERT_TRUE(controller->calibration().has_value());
  EXPECT_DOUBLE_EQ(controller->calibration()->remaining, 60);
  // A minute of knees going up and down.
  for (int i = 0; i < 6100; ++i) {
    clock += 0.01;
    double swing = 12 * std::sin(i * 0.1);
    frame({swing, 0, 0, -swing, 0, 0, 0});
  }
  ASSERT_EQ(mainQueue.size(), 1u);
  EXPECT_TRUE(calibrated.empty());
  EXPECT_FALSE(controller->calibration().has_value());
  mainQueue.front()();
  ASSERT_EQ(calibrated.size(), 1u);
  EXPECT_GT(calibrated[0].first, 0);
  EXPECT_EQ(calibrated[0].second, 60);
}

TEST_F(ControllerPasses, ACancelledCalibrationReportsNothing) {
  linkUp();
  controller->startCalibration();
  clock += 30;
  EXPECT_NEAR(controller->calibration()->remaining, 30, 1e-9);
  controller->cancelCalibration();
  EXPECT_FALSE(controller->calibration().has_value());
  clock += 31;
  frame({});
  EXPECT_TRUE(mainQueue.empty());
}

TEST_F(ControllerPasses, AnOpenWindowWithoutFramesShowsNoTimeLeft) {
  controller->startCalibration();
  clock += 61;
  EXPECT_EQ(controller->calibration()->remaining, 0);
  EXPECT_TRUE(mainQueue.empty());
}

TEST_F(ControllerPasses, StrideAndTravelScaleReachTheStepEstimator) {
  controller->setStrideLength(0.82);
  controller->setTravelScale(3.5);
  EXPECT_EQ(controller->stepEstimator().strideLength(), 0.82);
  EXPECT_EQ(controller->stepEstimator().travelScale(), 3.5);
}

}  // namespace
}  // namespace oskavel

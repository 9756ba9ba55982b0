// The controller end to end: the chair emulator on a pseudo-terminal or over UDP,
// the real engine and a recording sink.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ControllerRig.h"
#include "OskavelControllerTestAccess.h"
#include "base/Hex.h"
#include "chair/link/UDPLink.h"
#include "support/chair/ChairRecords.h"
#include "support/common/FailingRandom.h"

namespace oskavel {
namespace {

using Kind = OskavelController::Status::Kind;
using Status = OskavelController::Status;

// Entries 0 and 3 pitch both shells forward by 20; all other axes stay neutral.
constexpr std::array<double, 7> forward{20, 0, 0, 20, 0, 0, 0};

// The engine is reached only through withEngine, so the answer is carried out by reference. A lean
// made while the engine still recenters or is muted need not press a key, so tests wait for this
// first.
bool engineReady(ControllerRig& rig) {
  bool ready = false;
  rig.controller->withEngine([&](Engine& e) { ready = !e.isRecentering() && !e.isMuted(); });
  return ready;
}

// The parameter is the frame format. It configures the emulated chair and is also the format the
// running status must report.
class ControllerFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(ControllerFormats, FindsTheChairRemembersThePortAndDrivesTheEngine) {
  const std::string format = GetParam();
  ControllerRig rig(ControllerRig::chairOf(format));
  if (format == "strong") {
    rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  }
  rig.engine.setMode(Mode::wasd);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] {
    return rig.status() == Status::running(ControllerRig::chairSerial(), format);
  })) << "status "
      << static_cast<int>(rig.status().kind);
  EXPECT_EQ(rig.defaults.stringList("oskavelPorts"), std::vector<std::string>{rig.port.string()});
  ASSERT_TRUE(rig.waitUntil([&] { return engineReady(rig); }));
  rig.leanTo(forward);
  EXPECT_TRUE(rig.waitUntil([&] { return rig.sink->keyCalls(GameKey::w, true) == 1; }));
}

// The parameter becomes part of the test name, where the test library accepts only letters, digits
// and underscores, so a new format name must keep to those.
INSTANTIATE_TEST_SUITE_P(EveryFrameKind, ControllerFormats,
                         ::testing::Values("plain", "ecb", "strong"),
                         [](const auto& kind) { return std::string(kind.param); });

// A view that caught up with the engine sleeps on a watch: it is told once, when the
// frames take the engine away from what it shows; a watch replaced before that is not.
TEST(ControllerLink, AnEngineWatchIsToldOnceWhenTheFramesMoveTheEngine) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running) && engineReady(rig); }));
  auto leaning = [](const Engine& engine) {
    const AxisValues axes = engine.moveAxes();
    auto pitch = axes.find(Axis::pitch);
    return pitch != axes.end() && pitch->second > 10;
  };
  std::atomic<int> told = 0, toldReplaced = 0, toldAtOnce = 0;
  int owner = 0, other = 0;
  rig.controller->watchEngine(&other, EngineWatch{leaning, [&] { ++toldReplaced; }});
  rig.controller->watchEngine(&other, std::nullopt);
  rig.controller->watchEngine(&owner, EngineWatch{leaning, [&] { ++told; }});
  rig.controller->watchEngine(
      &rig, EngineWatch{[](const Engine&) { return true; }, [&] { ++toldAtOnce; }});
  EXPECT_EQ(toldAtOnce, 1) << "asked at once when set";
  rig.runFor(0.2);
  EXPECT_EQ(told, 0) << "sitting still";
  rig.leanTo(forward);
  ASSERT_TRUE(rig.waitUntil([&] { return told == 1; }));
  rig.runFor(0.2);
  EXPECT_EQ(told, 1) << "once";
  EXPECT_EQ(toldReplaced, 0);
  EXPECT_EQ(toldAtOnce, 1);
}

// What becomes of held keys on this and every other path that ends the chair's
// output is shown in tests/app/ReleaseHeldKeysTest.cpp.
TEST(ControllerLink, UnpluggingMidFrameEndsTheLinkAndAReplugLinksAnew) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  int changesBefore = rig.changes;

  // Streaming stops first, so that nothing follows the seven bytes and the link ends with an
  // incomplete frame pending.
  rig.chair.setStreaming(false);
  Bytes frame = rig.chair.poseFrame();
  rig.chair.send(Bytes(frame.begin(), frame.begin() + 7));
  rig.waitUntil([] { return true; });  // one pump writes the half frame
  rig.unplug();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::searching); }));
  // The change is announced after the status is set, outside the lock.
  EXPECT_TRUE(rig.waitUntil([&] { return rig.changes > changesBefore; }));

  // Plugged in again, the same path links anew: searching, then the chair again.
  rig.chair.setStreaming(true);
  rig.replug();
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
}

// Frames that stop while the cable stays: running no longer, and the change is told.
TEST(ControllerLink, AChairThatStopsStreamingIsAChangeOnceItsLastFrameIsOld) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  rig.chair.setStreaming(false);
  const int before = rig.changes;
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::waiting); }));
  EXPECT_TRUE(rig.waitUntil([&] { return rig.changes > before; }));
}

// Plugged in while the controller looks for a chair, it is found within the bound
// the replug above allows: the controller sees the port appear.
TEST(ControllerLink, AChairPluggedInWhileSearchingIsFound) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  std::filesystem::remove(rig.port);
  rig.start();
  // The search has found nothing and waits with no end of its own.
  ASSERT_TRUE(rig.waitUntil(
      [&] { return OskavelControllerTestAccess::searchWaitsForAReason(*rig.controller); }));
  ASSERT_TRUE(rig.statusIs(Kind::searching));
  rig.replug();
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
}

// With no chair anywhere the search sleeps on its socket: it holds the UDP port, and
// the chair's first datagram wakes it.
TEST(ControllerLink, AChairThatStartsSendingOverWifiWakesTheSearch) {
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::wifi);
  rig.chair.setStreaming(false);
  rig.start();
  ASSERT_TRUE(rig.waitUntil(
      [&] { return OskavelControllerTestAccess::searchWaitsForAReason(*rig.controller); }));
  EXPECT_EQ(UDPLink::open(rig.udpPort, {}, 10), nullptr) << "the search's socket stays open";
  rig.chair.setStreaming(true);
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  EXPECT_TRUE(rig.controller->isOnWifi());
}

// Reads the names Linux holds for the threads of this process. A multiset keeps duplicates, so a
// second reader thread would make the count 2 instead of passing unseen.
std::multiset<std::string> threadNames() {
  std::multiset<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread can end between being listed and being opened; the read then fails and an empty
    // name goes in, which matches none of the names looked for.
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

TEST(ControllerLink, ItsThreadsAreNamedAndGoneAfterIt) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.start();
  auto names = threadNames();
  EXPECT_EQ(names.count("oskavel-reader"), 1u);
  EXPECT_EQ(names.count("oskavel-output"), 1u);
  // Linux keeps at most 15 characters of a thread name, and "oskavel.gamebri" is exactly that
  // long.
  EXPECT_EQ(names.count("oskavel.gamebri"), 1u);
  rig.destroy();
  // The two std::threads are joined; the bridge's QThread has finished its loop, but
  // the system thread under it may take a moment more to go.
  auto ours = [] {
    auto left = threadNames();
    return left.count("oskavel-reader") + left.count("oskavel-output") +
           left.count("oskavel.gamebri");
  };
  names = threadNames();
  EXPECT_EQ(names.count("oskavel-reader") + names.count("oskavel-output"), 0u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ours() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(ours(), 0u);
}

TEST(ControllerLink, StatusGoesFromWaitingToNeedsKeysWithoutStoredKeys) {
  ControllerRig rig(ControllerRig::strongChair());
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::waiting); }));
  EXPECT_EQ(rig.status().port, rig.port.string());
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::needsKeys); }));
  // The serial comes from the identity answer, which may arrive after the key trouble already
  // shows, so the full status gets a wait of its own.
  EXPECT_TRUE(rig.waitUntil(
      [&] { return rig.status() == Status::needsKeys(ControllerRig::chairSerial()); }));
}

TEST(ControllerLink, WrongStoredKeysGiveWrongKeys) {
  ControllerRig rig(ControllerRig::strongChair());
  // These keys have the right length and are stored under the chair's own serial, so they are used
  // and the frames fail their check. That is what separates wrongKeys from needsKeys.
  rig.keyStore->save({std::string(32, 'e'), std::string(32, 'f')}, ControllerRig::chairSerial(),
                     true);
  rig.start();
  EXPECT_TRUE(rig.waitUntil(
      [&] { return rig.status() == Status::wrongKeys(ControllerRig::chairSerial()); }));
}

TEST(ControllerLink, IdentityRequestsStopOnceTheChairHasAnswered) {
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::serial, 10);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.controller->connectedSerial().has_value(); }));
  // One from the probe, one at once on the link. The serial may come from the answer
  // to the probe's request, read on the link before the chair has read the link's.
  EXPECT_TRUE(rig.waitUntil([&] { return rig.chair.idRequests().size() == 2; }));
  rig.runFor(5);
  EXPECT_EQ(rig.chair.idRequests().size(), 2u);
}

TEST(ControllerLink, ASilentChairGetsTenIdentityRequestsSpacedApart) {
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::serial, 10);
  rig.chair.setSilent(true);
  rig.start();
  std::vector<double> seen;
  // Each request is stamped with the time of the pump that first notices it. Ten requests 1.5 s
  // apart span 13.5 s, so waiting past 25 s would also reveal an eleventh on the link.
  ASSERT_TRUE(rig.waitUntil([&] {
    while (seen.size() < rig.chair.idRequests().size()) {
      seen.push_back(rig.now());
    }
    return rig.now() > 25;
  }));
  ASSERT_EQ(seen.size(), 11u);  // the probe's and ten on the link
  // 1.5 s apart on the controller's clock; seen here a pump later, so with some slack.
  for (size_t i = 2; i < seen.size(); ++i) {
    // The comparison starts at index 2 because the first request on the link goes out at once,
    // without keeping a distance from the probe's.
    EXPECT_GT(seen[i] - seen[i - 1], 1.0) << i;
  }
  EXPECT_FALSE(rig.controller->connectedSerial().has_value());
}

TEST(ControllerLink, IdentityRequestsTheRandomSourceCannotMakeAreLostLikeFailedWrites) {
  // The probe's request and the first two on the link cannot be made.
  FailingRandom random(3);
  // Created after the random source and therefore destroyed before it, which matters because the
  // options hold only a pointer to that source.
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::serial, 10);
  rig.start([&](OskavelControllerOptions& options) { options.random = &random; });
  ASSERT_TRUE(rig.waitUntil([&] { return rig.controller->connectedSerial().has_value(); }));
  EXPECT_EQ(rig.chair.idRequests().size(), 1u) << "only the fourth went out";
  // The two requests lost on the link cost 1.5 s each, so the third one there goes out no earlier
  // than 3 s after the first attempt.
  EXPECT_GT(rig.now(), 2 * 1.5) << "each lost one waited its spacing";
  EXPECT_TRUE(rig.statusIs(Kind::running));
}

TEST(ControllerLink, ARememberedSilentPortIsRevivedWithAPlainExit) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.chair.setStreaming(false);
  // Being in this list is what earns a silent port its exit command; a silent port that is not
  // listed is left alone.
  rig.defaults.set("oskavelPorts", std::vector<std::string>{rig.port.string()});
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  ASSERT_FALSE(rig.chair.commands().empty());
  // The false means the command arrived unencrypted, as no pair is stored to encrypt it with.
  EXPECT_EQ(rig.chair.commands().front(), (ChairEmulator::Command{">exit", false}));
}

TEST(ControllerLink, ReviveSendsAnEncryptedExitUnderEveryUsableStoredPair) {
  ControllerRig rig(ControllerRig::strongChair());
  rig.chair.setStreaming(false);
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  rig.keyStore->save({std::string(32, 'a'), std::string(32, 'b')}, "OTHER-1", true);
  rig.keyStore->save({std::string(32, 'c'), std::string(32, 'd')}, "OTHER-2", true);
  // This key is too short to use, so no frame is made from the pair. Three usable pairs give one
  // accepted exit and two rejected ones; a frame from this pair would have added to them.
  rig.keyStore->save({"short", std::string(32, 'd')}, "UNUSABLE", true);
  rig.defaults.set("oskavelPorts", std::vector<std::string>{rig.port.string()});
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  // The chair reads the one under its own keys and rejects the other two.
  EXPECT_EQ(rig.chair.commands().front(), (ChairEmulator::Command{">exit", true}));
  EXPECT_EQ(rig.chair.rejectedFrames(), 2);
}

TEST(ControllerLink, StoredPairsThatAreAllUnusableSendNoExitAtAll) {
  ControllerRig rig(ControllerRig::strongChair());
  rig.chair.setStreaming(false);
  // Having only unusable pairs is not the same as having none: with an empty store a plain exit is
  // sent, here nothing is.
  rig.keyStore->save({"short", std::string(32, 'd')}, "UNUSABLE", true);
  rig.defaults.set("oskavelPorts", std::vector<std::string>{rig.port.string()});
  rig.start();
  // It answered the probe's identity request, so the port is taken unrevived.
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::waiting); }));
  rig.runFor(1);
  EXPECT_TRUE(rig.chair.commands().empty());
  EXPECT_EQ(rig.chair.rejectedFrames(), 0);
}

TEST(ControllerLink, AChairInCommandModeGetsAnotherExitAndAHash) {
  auto config = ControllerRig::chairOf("plain");
  config.frameRate = 0;  // it sends no frames at all
  ControllerRig rig(config);
  // This reply to an exit is what makes the controller send the second exit and the hash.
  rig.chair.setReply(">exit", "EnterCommandMode");
  rig.defaults.set("oskavelPorts", std::vector<std::string>{rig.port.string()});
  rig.start();
  auto sent = [&] {
    std::vector<std::string> texts;
    for (const auto& command : rig.chair.commands()) {
      texts.push_back(command.text);
    }
    return texts;
  };
  // Waiting for at least three and then comparing the whole list also catches a fourth command
  // that has already arrived.
  ASSERT_TRUE(rig.waitUntil([&] { return sent().size() >= 3; }));
  EXPECT_EQ(sent(), (std::vector<std::string>{">exit", ">exit", "#"}));
  // It answered the probe, so the port is taken all the same.
  EXPECT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::waiting); }));
}

TEST(ControllerLink, TheRememberedPortsKeepTheNewestEight) {
  struct Case {
    std::vector<std::string> before;
    bool appended;
  } cases[] = {
      {{"/dev/a", "/dev/b", "/dev/c", "/dev/d", "/dev/e", "/dev/f", "/dev/g", "/dev/h"}, true},
      {{"/dev/a"}, true}};
  // Each case gets a rig of its own, so no remembered port carries over from the one before.
  for (const auto& c : cases) {
    ControllerRig rig(ControllerRig::chairOf("plain"));
    rig.defaults.set("oskavelPorts", c.before);
    rig.start();
    ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
    auto expected = c.before;
    expected.push_back(rig.port.string());
    // The list runs from oldest to newest. Eight old ports plus the new one make nine, so "/dev/a"
    // drops off the front; with one old port the result is two and nothing drops.
    if (expected.size() > 8) {
      expected.erase(expected.begin());
    }
    EXPECT_EQ(rig.defaults.stringList("oskavelPorts"), expected);
  }
  ControllerRig listed(ControllerRig::chairOf("plain"));
  std::vector<std::string> already{listed.port.string(), "/dev/z"};
  listed.defaults.set("oskavelPorts", already);
  listed.start();
  ASSERT_TRUE(listed.waitUntil([&] { return listed.statusIs(Kind::running); }));
  // A port already listed keeps its place: it is neither added twice nor moved to the end.
  EXPECT_EQ(listed.defaults.stringList("oskavelPorts"), already);
}

TEST(ControllerLink, ASoleSilentPortIsSkippedForWifi) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.chair.setStreaming(false);
  rig.chair.setSilent(true);
  // Another chair streams over Wi-Fi to the controller's port.
  ChairEmulator wireless(ControllerRig::chairOf("plain"));
  ChairUdp udp(rig.udpPort);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] {
    // The wireless chair is not part of the rig, so the wait itself must advance it on the rig's
    // clock and pass its records on; otherwise nothing would arrive over UDP.
    wireless.advanceTo(rig.now());
    udp.sendRecords(wireless.takeRecords());
    return rig.statusIs(Kind::running);
  }));
  EXPECT_TRUE(rig.chair.commands().empty());  // no revive for a port never seen streaming
  EXPECT_FALSE(rig.defaults.has("oskavelPorts"));
}

TEST(ControllerLink, OfTwoNewPortsTheSilentOneIsSkippedAndOneThatAnswersIsTaken) {
  ControllerRig rig(ControllerRig::chairOf("plain"));
  rig.chair.setStreaming(false);
  rig.chair.setSilent(true);
  // A second board that streams nothing but answers its identity request.
  ChairEmulator answering(ControllerRig::chairOf("plain"));
  answering.setStreaming(false);
  ChairPty answeringPty(answering);
  auto second = rig.dir.path() / "ttyACM1";
  std::filesystem::create_symlink(answeringPty.path(), second);
  rig.start([&](OskavelControllerOptions& options) {
    // The paths are captured by value, so the function stays valid however late the controller
    // calls it.
    options.serialCandidates = [first = rig.port.string(), other = second.string()] {
      return std::vector<std::string>{first, other};
    };
  });
  ASSERT_TRUE(rig.waitUntil([&] {
    // The rig pumps only its own chair. Without this call the second board would never see the
    // identity request or answer it.
    answeringPty.pump(rig.now());
    return rig.statusIs(Kind::waiting);
  }));
  EXPECT_EQ(rig.status().port, second.string());
  EXPECT_FALSE(rig.defaults.has("oskavelPorts"));  // it never streamed
  EXPECT_TRUE(rig.chair.commands().empty());
  EXPECT_TRUE(answering.commands().empty());
  // The second terminal is declared after the rig and would be destroyed first, so the controller
  // is taken down here while the port it uses still exists.
  rig.destroy();
}

TEST(ControllerWifi, AStoredPairNamesAChairHeardOverWifi) {
  ControllerRig rig(ControllerRig::strongChair(), ControllerRig::Cable::wifi);
  rig.keyStore->save(ControllerRig::chairKeys(), ControllerRig::chairSerial(), true);
  // With two pairs stored, the serial cannot come from there being just one; it must belong to the
  // pair that reads the frames.
  rig.keyStore->save({std::string(32, 'a'), std::string(32, 'b')}, "OTHER", true);
  rig.start();
  EXPECT_TRUE(rig.waitUntil(
      [&] { return rig.status() == Status::running(ControllerRig::chairSerial(), "strong"); }));
  // No identity was ever asked for, so the serial in the status comes from the key store.
  EXPECT_TRUE(rig.chair.idRequests().empty());
}

TEST(ControllerWifi, TurningWifiOffEndsTheLinkAndStopsListening) {
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::wifi);
  rig.start();
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::running); }));
  rig.defaults.set("wifiOff", true);
  ASSERT_TRUE(rig.waitUntil([&] { return rig.statusIs(Kind::searching); }));
  // Nothing holds the port any more, and the chair is not heard again.
  rig.runFor(2.5);
  EXPECT_TRUE(rig.statusIs(Kind::searching));
  // The test opens the same UDP port itself, which works only once the controller has let go of
  // it.
  auto probe = UDPLink::open(rig.udpPort, {}, 10);
  EXPECT_NE(probe, nullptr);
}

TEST(ControllerDemo, RunsTheScriptAsTheDemoChair) {
  // A little faster than real time: much faster, and the script's moves between two
  // demo frames would look like jumps to the engine.
  ControllerRig rig(ControllerRig::chairOf("plain"), ControllerRig::Cable::none, 3);
  // The script's poses follow the clock: on a loaded machine a stall of the demo loop
  // makes its next pose a jump, which mutes the engine for the rest of that step. The
  // jump rule has tests of its own; this one is about the script reaching the desktop.
  rig.engine.settings.muteOnJump = false;
  rig.start([](OskavelControllerOptions& options) { options.demo = true; });
  ASSERT_TRUE(rig.waitUntil([&] { return rig.status() == Status::running("DEMO", "demo"); }));
  ASSERT_TRUE(rig.waitUntil([&] {
    auto step = rig.controller->demoActivity();
    return step && *step == "Leaning forward (scroll down)";
  }));
  int changes = rig.changes;
  ASSERT_TRUE(rig.waitUntil([&] {
    auto step = rig.controller->demoActivity();
    return step && *step == "Leaning back (scroll up)";
  }));
  EXPECT_GT(rig.changes, changes);
  EXPECT_FALSE(rig.sink->callsOf<test::ScrollCall>().empty());
  auto usage = rig.controller->takeUsage();
  EXPECT_GT(usage.live, 0);
  EXPECT_EQ(usage.serial, std::nullopt);
  EXPECT_TRUE(rig.chair.idRequests().empty());
}

}  // namespace
}  // namespace oskavel

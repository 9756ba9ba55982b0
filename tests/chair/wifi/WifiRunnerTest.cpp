/*
 * Plays whole Wi-Fi runs against an emulated chair, on a clock that moves only when a test moves
 * it. A test starts a run with setUp, check or turnOff, then makes passes: drive may write a
 * command through the link into the emulator, the emulator's output goes through the parser, and
 * info lines go back to the runner as replies. At the end the test compares the runner's state,
 * its log and the commands the emulator recorded. Nothing sleeps, so a 45 s timeout costs only
 * some 450 passes.
 */
#include "chair/wifi/WifiRunner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chair/protocol/ParserFixtures.h"
#include "chair/wifi/WifiScripts.h"
#include "chair/wifi/WifiText.h"
#include "support/chair/ChairEmulator.h"
#include "support/common/FailingRandom.h"

namespace oskavel {
namespace {

const std::time_t march14 = 1741944413;  // 2025-03-14 09:26:53 UTC
// These values come back joined by commas in the client command, and the host is also what a done
// state carries.
const WifiPlan plan{"Home", "hunter22", "192.168.1.23", 3000};

// The USB link as the reader loop sees it, with the chair emulator at its end.
class EmulatedLink : public ChairLink {
 public:
  explicit EmulatedLink(ChairEmulator& chair) : chair_(chair) {}
  std::string path() const override { return "/dev/ttyACM0"; }
  bool isWireless() const override { return false; }
  // The wait time is ignored and the emulator's output is returned at once. Time passes only
  // through the fixture's clock.
  std::optional<std::vector<uint8_t>> read(int32_t) override { return chair_.takeOutput(); }
  void write(const std::vector<uint8_t>& bytes) override {
    // Kept apart from the emulator's command list, so a test can show that no bytes at all left
    // the runner, not just that no command was understood.
    writes.push_back(bytes);
    chair_.receive(bytes);
  }
  std::vector<Bytes> writes;

 private:
  // A reference, so a test may assign a new emulator to the fixture's chair and this link then
  // talks to the new one.
  ChairEmulator& chair_;
};

ChairEmulator::Config chairConfig(std::string format) {
  ChairEmulator::Config config;
  config.format = std::move(format);
  config.key1 = testkeys::k1;
  config.key2 = testkeys::k2;
  config.ecbKey = testkeys::ecb;
  config.wifiIP = "192.168.1.37";
  return config;
}

// Reader passes 100 ms apart on a clock the test owns.
class WifiRunnerTest : public ::testing::Test {
 protected:
  // The same format goes to the emulator and to the facts; if they differed, the runner would send
  // commands in a form the chair doesn't expect.
  explicit WifiRunnerTest(std::string format = "plain") : chair(chairConfig(format)), link(chair) {
    facts.format = format;
    facts.lastFrameAge = 5;  // the chair streams nothing in command mode
  }

  // Drives first and reads afterwards, so a command and its answer can share one pass and one
  // clock time. Returns whether drive or a reply reported a change.
  bool pass() {
    bool changed = runner.drive(link, facts, now);
    for (const auto& event : parser.feed(*link.read(100))) {
      if (const std::string* line = event.asInfo()) {
        // The reply call stands before the `||`. The other way round, once changed was true, later
        // lines would never reach the runner.
        changed = runner.reply(*line, link, facts, now) || changed;
      }
    }
    now += 0.1;
    return changed;
  }
  // The limit is a clock time, not a duration: from the start at 100 it leaves 900 s. It keeps a
  // run that never ends from hanging the test, whose state checks then fail.
  void runToEnd(double limit = 1000) {
    while (runner.isRunning() && now < limit) {
      pass();
    }
  }
  // Unlike runToEnd, it goes on after a run has ended, which is how the tests see what the runner
  // still sends then.
  void passFor(double seconds) {
    for (double end = now + seconds; now < end;) {
      pass();
    }
  }
  // Compares the whole command text, so the client command is counted only when its arguments are
  // given too.
  int sent(const std::string& command) const {
    return static_cast<int>(std::count_if(chair.commands().begin(), chair.commands().end(),
                                          [&](const auto& c) { return c.text == command; }));
  }
  std::vector<std::string> sentTexts() const {
    std::vector<std::string> texts;
    for (const auto& c : chair.commands()) {
      texts.push_back(c.text);
    }
    return texts;
  }

  ChairEmulator chair;
  EmulatedLink link;
  OskavelParser parser{testkeys::ecb};
  FailingRandom random{0};
  // The wall clock is fixed, which makes the date in the log's heading predictable. It is separate
  // from now, which measures steps and pauses.
  WifiRunner runner{[] { return march14; }, random};
  WifiLinkFacts facts;
  double now = 100;
};

TEST_F(WifiRunnerTest, ASetUpRunsTheScriptAndEndsDoneWithTheHost) {
  // A module that echoes what it was given.
  chair.setReply(">wifi-setClient", "wifi-setClient=Home,hunter22,192.168.1.23,3000 OK");
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  EXPECT_EQ(runner.state(), WifiSetupState::running());
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::done("192.168.1.23"));
  // The clock starts at 100, so an end before 120 would mean the pause was cut short.
  EXPECT_GE(now, 120);  // the 20 s pause
  // Nine texts for ten steps: the pause sends nothing.
  EXPECT_EQ(sentTexts(),
            (std::vector<std::string>{">", ">wifi-baseConfig", WifiScripts::clientCommand(plan),
                                      ">wifi-getIp", ">wifi-getRssi", ">wifi-boot-on=1",
                                      ">wifi-auto-off=0", ">wifi-onOff=1", ">exit"}));
  EXPECT_FALSE(chair.inCommandMode());
  ASSERT_TRUE(runner.chairStatus().has_value());
  // This is the address the chair gave for itself, while the done state above names the plan's
  // host.
  EXPECT_EQ(runner.chairStatus()->ip, "192.168.1.37");
  EXPECT_EQ(runner.chairStatus()->rssi, -61);

  auto saved = runner.takeFinishedLog();
  ASSERT_TRUE(saved.has_value());
  EXPECT_TRUE(saved->setupRun);
  EXPECT_TRUE(
      saved->text.starts_with("Oskavel Wi-Fi setup, 2025-03-14 09:26:53 +0000\n"
                              "result: done(host: \"192.168.1.23\")\n\n"));
  // The chair echoes the client command; neither copy shows the password.
  EXPECT_EQ(saved->text.find("hunter22"), std::string::npos);
  // The mask is six dots whatever the password's length, here eight characters, so the log doesn't
  // give the length away.
  EXPECT_NE(saved->text.find("→ >wifi-setClient=Home,••••••,192.168.1.23,3000"), std::string::npos);
  EXPECT_NE(saved->text.find("← CMD:wifi-setClient=Home,••••••"), std::string::npos);
  EXPECT_FALSE(runner.takeFinishedLog().has_value());  // taken once
}

TEST_F(WifiRunnerTest, TheTurnOnStepComesFirstWhenWifiWasTurnedOff) {
  facts.wifiOff = true;
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  // Index 0 is the ">" that enters command mode, which has to come before any other command.
  EXPECT_EQ(sentTexts()[1], ">wifi-onOff=1");
  // Once up front because Wi-Fi was off, and once more as the usual step near the end.
  EXPECT_EQ(sent(">wifi-onOff=1"), 2);
}

TEST_F(WifiRunnerTest, ACheckEndsIdleAndATurnOffEndsOff) {
  ASSERT_TRUE(runner.check(now));
  EXPECT_EQ(runner.state(), WifiSetupState::checking());
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::idle());
  EXPECT_EQ(runner.chairStatus()->ip, "192.168.1.37");
  // The flag tells a check's log from a set-up's.
  EXPECT_FALSE(runner.takeFinishedLog()->setupRun);

  ASSERT_TRUE(runner.turnOff(now));
  EXPECT_EQ(runner.state(), WifiSetupState::turningOff());
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::off());
  // Turning off drops the address and signal strength that the check had stored.
  EXPECT_FALSE(runner.chairStatus().has_value());
  EXPECT_EQ(sent(">wifi-onOff=0"), 1);
  EXPECT_EQ(sent(">wifi-boot-on=0"), 1);
}

TEST_F(WifiRunnerTest, AStartWhileARunIsGoingChangesNothing) {
  ASSERT_TRUE(runner.check(now));
  EXPECT_FALSE(runner.setUp(plan, facts, now));
  EXPECT_FALSE(runner.turnOff(now));
  EXPECT_EQ(runner.state(), WifiSetupState::checking());
  // The refused set-up must not leave its plan behind, as the check still going has none.
  EXPECT_FALSE(runner.plan().has_value());
}

TEST_F(WifiRunnerTest, APlanTheCommandLineCannotCarryIsRefusedBeforeAnythingIsSent) {
  WifiPlan hostile = plan;
  // The escape character is what gets this name refused.
  hostile.ssid = "Free\x1b]0;Wi-Fi";
  EXPECT_FALSE(runner.setUp(hostile, facts, now));
  EXPECT_EQ(runner.state(), WifiSetupState::failed(
                                "The network name and password can't contain control characters."));
  WifiPlan comma = plan;
  comma.password = "pass,word";
  EXPECT_FALSE(runner.setUp(comma, facts, now));
  EXPECT_EQ(runner.state().message,
            "The network name and password can't contain commas or quotation marks.");
  // Passes after the refusals show that neither attempt left a run behind that would start later.
  passFor(1);
  EXPECT_TRUE(link.writes.empty());
}

TEST_F(WifiRunnerTest, ARequiredStepThatTimesOutFailsAndTheExitIsSentTwice) {
  // With nullopt the emulator gives no answer to this one command and goes on answering the
  // others.
  chair.setReply(">wifi-baseConfig", std::nullopt);
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state(),
            WifiSetupState::failed("Oskavel didn't answer (wifi-baseConfig). Unplug it and plug it "
                                   "back in, then try again."));
  EXPECT_NE(runner.transcript().find("(no answer to >wifi-baseConfig in 45 s)"), std::string::npos);
  EXPECT_EQ(sent(">exit"), 1);  // the chair was in command mode
  passFor(3.5);                 // no frame for more than 2 s: once more
  EXPECT_EQ(sent(">exit"), 2);
  // The repeat happens once: five more seconds of silence bring no third exit.
  passFor(5);
  EXPECT_EQ(sent(">exit"), 2);
}

TEST_F(WifiRunnerTest, ASilentChairFailsAtCommandModeWithoutAnExit) {
  // Here even the first ">" goes unanswered. The runner never learns that the chair entered
  // command mode, so it has nothing to leave and sends no exit.
  chair.setSilent(true);
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state().message, WifiText::noAnswer("command mode"));
  EXPECT_EQ(sent(">exit"), 0);
  EXPECT_NE(runner.transcript().find("(no answer to > in 4 s)"), std::string::npos);
}

TEST_F(WifiRunnerTest, AChairWithoutAnAddressIsAskedAgainOverTwoRoundsThenDidNotJoin) {
  // The new emulator is assigned into the same object, so the link's reference stays valid and
  // reaches it.
  chair = ChairEmulator([] {
    auto config = chairConfig("plain");
    config.wifiIP = "0.0.0.0";
    return config;
  }());
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::failed(WifiText::didNotJoin("Home")));
  EXPECT_NE(runner.state().message.find("“Home”"), std::string::npos);
  EXPECT_EQ(sent(">wifi-getIp"), 6);  // two rounds, each asking and re-checking twice
  // Once per round: a re-check only asks for the address and signal strength again, without
  // repeating the set-up.
  EXPECT_EQ(sent(">wifi-baseConfig"), 2);
  EXPECT_NE(runner.transcript().find("not on the network yet: setting up once more"),
            std::string::npos);
  ASSERT_TRUE(runner.chairStatus().has_value());
  EXPECT_EQ(runner.chairStatus()->ip, std::nullopt);
}

TEST_F(WifiRunnerTest, AChairThatNeverAnswersTheAddressRequestIsNotRechecked) {
  chair.setReply(">wifi-getIp", std::nullopt);
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state().message, WifiText::didNotSay);
  // One request in each of the two rounds. Re-checks are for a chair that answers without an
  // address, and this one gives no answer, so it also gets a different message.
  EXPECT_EQ(sent(">wifi-getIp"), 2);
}

TEST_F(WifiRunnerTest, AnErrorToTheClientCommandNeverEndsDone) {
  // The client step isn't a required one, so the script runs on to its end and still reads the
  // address. The error is remembered and decides the final state.
  chair.setReply(">wifi-setClient", "wifi-setClient=ERR");
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state(),
            WifiSetupState::failed("Oskavel's Wi-Fi module reported an error (ERR)."));
  EXPECT_EQ(runner.chairStatus()->ip, "192.168.1.37");  // what it reported stays known
}

TEST_F(WifiRunnerTest, AnErrorToARequiredStepFailsAtOnceAndLeavesCommandMode) {
  chair.setReply(">wifi-baseConfig", "wifi-baseConfig=ERR");
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  EXPECT_EQ(runner.state().message, "Oskavel's Wi-Fi module reported an error (ERR).");
  // The base configuration comes before the client command and is required, so its error ends the
  // script before the password is sent.
  EXPECT_EQ(sent(WifiScripts::clientCommand(plan)), 0);
  EXPECT_EQ(sent(">exit"), 1);
  EXPECT_FALSE(chair.inCommandMode());
}

TEST_F(WifiRunnerTest, LinesThatAnswerNoSentStepAreOnlyLogged) {
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  // This is the very line the first step waits for, but drive hasn't sent that step yet, so it
  // mustn't count as the answer.
  EXPECT_FALSE(runner.reply("CMD:EnterCommandMode", link, facts, now));  // nothing sent yet
  while (sent(">wifi-setClient=Home,hunter22,192.168.1.23,3000") == 0) {
    pass();
  }
  passFor(1);  // into the 20 s pause
  EXPECT_FALSE(runner.reply("CMD:wifi-getIp=10.0.0.9\r\n\x1b[0m", link, facts, now));
  // The carriage return and the escape character are dropped and the line feed is shown as a sign,
  // which leaves "[0m" as plain text.
  EXPECT_NE(runner.transcript().find("← CMD:wifi-getIp=10.0.0.9 ⏎ [0m"), std::string::npos);
  runToEnd();
  EXPECT_EQ(runner.chairStatus()->ip, "192.168.1.37");
}

TEST_F(WifiRunnerTest, NoStepIsSentWhileTheIdentifyExchangeWaits) {
  facts.identifyWaiting = true;
  ASSERT_TRUE(runner.check(now));
  // Ten seconds is longer than the 4 s allowed for command mode, so this also shows that the
  // waiting time doesn't count as a missing answer.
  passFor(10);
  EXPECT_TRUE(link.writes.empty());
  EXPECT_EQ(runner.state(), WifiSetupState::checking());
  facts.identifyWaiting = false;
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::idle());
}

TEST_F(WifiRunnerTest, ANewLinkOrTheWifiLinkEndsARun) {
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  passFor(1);
  runner.linkUp();
  EXPECT_EQ(runner.state().message, WifiText::disconnected);
  EXPECT_FALSE(runner.isRunning());
  EXPECT_FALSE(runner.takeFinishedLog().has_value());  // no log for a lost link

  ASSERT_TRUE(runner.check(now));
  facts.onWifi = true;
  // check takes no facts, so the run starts and the first pass ends it; pass returns true because
  // the state changed.
  EXPECT_TRUE(pass());
  EXPECT_EQ(runner.state().message, WifiText::plugInUSB);
}

TEST_F(WifiRunnerTest, ACheckAfterASetUpMasksThePasswordAndShowsTheSetUpFirst) {
  ASSERT_TRUE(runner.setUp(plan, facts, now));
  runToEnd();
  std::string setupText = runner.takeFinishedLog()->text;
  ASSERT_TRUE(runner.check(now));
  // This line answers no step but is logged. A check has no plan of its own, so the password to
  // mask must be the one from the earlier set-up.
  runner.reply("echo hunter22", link, facts, now);
  runToEnd();
  std::string transcript = runner.transcript();
  // The set-up stays in the transcript after its log was taken, and stands before the newer check.
  EXPECT_TRUE(transcript.starts_with("Last setup:\n" + setupText + "\n\nLast check:\n"));
  EXPECT_EQ(transcript.find("hunter22"), std::string::npos);
}

class StrongWifiRunnerTest : public WifiRunnerTest {
 protected:
  StrongWifiRunnerTest() : WifiRunnerTest("strong") {}
};

TEST_F(StrongWifiRunnerTest, AStrongChairGetsEncryptedCommandsAndNeedsItsKeys) {
  facts.k1 = testkeys::k1;
  facts.k2 = testkeys::k2;
  ASSERT_TRUE(runner.check(now));
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::idle());
  ASSERT_FALSE(chair.commands().empty());
  // Each command counts, the ">" and the exit included: none may go out in plain text.
  for (const auto& command : chair.commands()) {
    EXPECT_TRUE(command.encrypted) << command.text;
  }
  EXPECT_EQ(chair.rejectedFrames(), 0);

  // One missing key is enough, and it gets its own message instead of looking like a chair that
  // doesn't answer.
  facts.k1.reset();
  ASSERT_TRUE(runner.check(now));
  runToEnd();
  EXPECT_EQ(runner.state().message, WifiText::needsKeys);
}

TEST_F(StrongWifiRunnerTest, ACommandTheRandomSourceCannotEncryptIsLostLikeAFailedWrite) {
  facts.k1 = testkeys::k1;
  facts.k2 = testkeys::k2;
  // With this setting no command can be encrypted, so nothing is written and the step runs into
  // its 4 s timeout as with a silent chair. The setting further down lets a check run through
  // again.
  random.failAfter(0, -1);
  ASSERT_TRUE(runner.check(now));
  runToEnd();
  EXPECT_TRUE(link.writes.empty());
  EXPECT_EQ(runner.state().message, WifiText::noAnswer("command mode"));
  EXPECT_NE(runner.transcript().find("(no answer to > in 4 s)"), std::string::npos);

  random.failAfter(0, 0);
  ASSERT_TRUE(runner.check(now));
  runToEnd();
  EXPECT_EQ(runner.state(), WifiSetupState::idle());
}

}  // namespace
}  // namespace oskavel

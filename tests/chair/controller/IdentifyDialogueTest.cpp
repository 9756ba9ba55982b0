// The identify dialogue on a clock the test sets: each step, its time-out, and the
// firmware lines it reads.
#include "chair/controller/IdentifyDialogue.h"

#include <gtest/gtest.h>

#include "chair/protocol/ParserFixtures.h"
#include "support/chair/ChairEmulator.h"
#include "support/common/FailingRandom.h"

namespace oskavel {
namespace {

using Phase = IdentifyDialogue::Phase;

const std::string serial = "0A1B2C3D-4E5F6071-8293A4B5";

// Facts with which a dialogue can start. Tests take away a key, the serial or the freshness to see
// what depends on it.
IdentifyFacts chairFacts(bool fresh = true) {
  IdentifyFacts facts;
  facts.k1 = testkeys::k1;
  facts.k2 = testkeys::k2;
  facts.serial = serial;
  facts.fresh = fresh;
  return facts;
}

// The command the chair reads from the bytes, and whether they came encrypted.
ChairEmulator::Command commandIn(const std::optional<Bytes>& bytes) {
  if (!bytes) {
    return {"(nothing)", false};
  }
  // An emulator with the same keys does the reading, so the tests compare the command's text and
  // not its bytes, which depend on the dialogue's random source.
  ChairEmulator::Config config;
  config.key1 = testkeys::k1;
  config.key2 = testkeys::k2;
  ChairEmulator chair(config);
  chair.setSilent(true);
  chair.receive(*bytes);
  return chair.commands().empty() ? ChairEmulator::Command{"(unreadable)", false}
                                  : chair.commands().back();
}

ChairEmulator::Command encrypted(const char* text) {
  return {text, true};
}

// Follows the whole path: drive writes the first command, and from then on each awaited reply
// hands back the next one, up to the exit. drive in between only watches the time.
TEST(IdentifyDialogue, ReadsTheFirmwareStepByStepAndLeavesCommandMode) {
  IdentifyDialogue dialogue;
  double clock = 10;
  EXPECT_EQ(commandIn(dialogue.drive(chairFacts(), clock)), encrypted(">"));
  EXPECT_EQ(dialogue.phase(), Phase::entering);
  EXPECT_TRUE(dialogue.isWaiting());
  EXPECT_FALSE(dialogue.drive(chairFacts(), clock + 1)) << "one start";

  clock += 2.9;
  auto entered = dialogue.reply("EnterCommandMode", chairFacts(), clock);
  EXPECT_EQ(commandIn(entered.write), encrypted(">identify"));
  EXPECT_FALSE(entered.versionChanged);
  EXPECT_EQ(dialogue.phase(), Phase::identifying);

  clock += 2.9;  // the new step has a wait of its own
  // By now 5.8 s have passed since the first command but only 2.9 s since >identify. A single wait
  // counted from the start would be nearly twice as far along.
  EXPECT_FALSE(dialogue.drive(chairFacts(), clock));
  auto firmware = dialogue.reply("Varnel Controller Firmware 2.4.1, build 77", chairFacts(), clock);
  EXPECT_EQ(commandIn(firmware.write), encrypted(">exit"));
  EXPECT_TRUE(firmware.versionChanged);
  EXPECT_EQ(dialogue.phase(), Phase::finished);
  EXPECT_FALSE(dialogue.isWaiting());
  EXPECT_EQ(dialogue.version(), "2.4.1");
  EXPECT_EQ(dialogue.takeVersionToSave(), std::make_pair(serial, std::string("2.4.1")));
  // Taking the version clears it, so a caller that asks on every pass saves it once.
  EXPECT_EQ(dialogue.takeVersionToSave(), std::nullopt);
  // No further exchange on this link.
  EXPECT_FALSE(dialogue.drive(chairFacts(), clock + 100));
}

// Both steps that wait for a reply must time out in the same way, so the loop runs the dialogue up
// to each of them in turn.
TEST(IdentifyDialogue, AStepUnansweredInTimeEndsTheDialogueUntilItIsAskedAgain) {
  const char* const unanswered[] = {">", ">identify"};
  for (const char* step : unanswered) {
    SCOPED_TRACE(step);
    IdentifyDialogue dialogue;
    double clock = 10;
    dialogue.drive(chairFacts(), clock);
    // The reply moves the dialogue on to >identify at the same clock value, so the time-out below
    // is measured from 10 in both rounds.
    if (std::string(step) == ">identify") {
      dialogue.reply("EnterCommandMode", chairFacts(), clock);
    }
    clock += IdentifyDialogue::stepWait;
    // The comparison is strict: at exactly stepWait the step still waits, and 0.01 s later it is
    // given up.
    EXPECT_FALSE(dialogue.drive(chairFacts(), clock)) << "due, not yet overdue";
    EXPECT_EQ(commandIn(dialogue.drive(chairFacts(), clock + 0.01)), encrypted(">exit"));
    EXPECT_EQ(dialogue.phase(), Phase::gaveUp);
    EXPECT_FALSE(dialogue.drive(chairFacts(), clock + 100));
    // Giving up holds for this link, even 100 s later; refresh is what lets the next drive start
    // over.
    dialogue.refresh();
    EXPECT_EQ(commandIn(dialogue.drive(chairFacts(), clock + 100)), encrypted(">"));
  }
}

// A command that can't be made still moves the phase on. The dialogue then looks as if the command
// had been lost on the way, and the ordinary time-out brings it out of the step.
TEST(IdentifyDialogue, ACommandTheRandomSourceCannotMakeIsLostAndItsStepTimesOut) {
  FailingRandom random;
  IdentifyDialogue dialogue(random);
  double clock = 10;
  EXPECT_FALSE(dialogue.drive(chairFacts(), clock)) << "nothing to write";
  EXPECT_EQ(dialogue.phase(), Phase::entering);
  // The exit can't be made either, so nothing is written, yet the phase still becomes gaveUp.
  EXPECT_FALSE(dialogue.drive(chairFacts(), clock + IdentifyDialogue::stepWait + 0.01));
  EXPECT_EQ(dialogue.phase(), Phase::gaveUp);
  // Once the source works again, so does the dialogue.
  random.failAfter(0, 0);
  dialogue.refresh();
  EXPECT_EQ(commandIn(dialogue.drive(chairFacts(), clock + 10)), encrypted(">"));
  // The source fails again before >identify is made: the reply is accepted and the phase moves on
  // with nothing to write.
  random.failAfter(0, -1);
  const auto entered = dialogue.reply("EnterCommandMode", chairFacts(), clock + 10);
  EXPECT_FALSE(entered.write);
  EXPECT_EQ(dialogue.phase(), Phase::identifying);
}

TEST(IdentifyDialogue, NothingStartsWithoutBothKeysOrWhileTheChairIsNotFresh) {
  IdentifyFacts noKeys = chairFacts();
  noKeys.k1.reset();
  noKeys.k2.reset();
  IdentifyFacts oneKey = chairFacts();
  oneKey.k2.reset();
  const std::pair<const char*, IdentifyFacts> cases[] = {
      {"no keys", noKeys}, {"one key", oneKey}, {"not fresh", chairFacts(false)}};
  for (const auto& [name, facts] : cases) {
    SCOPED_TRACE(name);
    IdentifyDialogue dialogue;
    EXPECT_FALSE(dialogue.drive(facts, 10));
    EXPECT_EQ(dialogue.phase(), Phase::notStarted);
  }
  // Without keys a waiting dialogue cannot send its exit: it waits on.
  IdentifyDialogue dialogue;
  dialogue.drive(chairFacts(), 10);
  EXPECT_FALSE(dialogue.drive(noKeys, 20));
  EXPECT_EQ(dialogue.phase(), Phase::entering);
}

// A firmware line is read whether or not the dialogue asked for it. It sets the version but leaves
// the phase alone, and it becomes due for saving only when the facts name a chair to save it
// under.
TEST(IdentifyDialogue, AFirmwareLineIsTakenInAnyPhaseAndSavedOnlyForANamedChair) {
  IdentifyDialogue dialogue;
  IdentifyFacts unnamed = chairFacts();
  unnamed.serial.reset();
  auto line = dialogue.reply("i: Firmware 3.0.2, build 7", unnamed, 10);
  EXPECT_FALSE(line.write);
  EXPECT_TRUE(line.versionChanged);
  EXPECT_EQ(dialogue.version(), "3.0.2");
  EXPECT_EQ(dialogue.takeVersionToSave(), std::nullopt);
  EXPECT_EQ(dialogue.phase(), Phase::notStarted);

  // The version is the one already held, so nothing has changed for the user, but now there is a
  // serial and the version becomes due for saving.
  EXPECT_FALSE(dialogue.reply("i: Firmware 3.0.2", chairFacts(), 11).versionChanged);
  EXPECT_EQ(dialogue.takeVersionToSave(), std::make_pair(serial, std::string("3.0.2")));
  EXPECT_FALSE(dialogue.reply("EnterCommandMode", chairFacts(), 12).write) << "not asked for";
}

TEST(IdentifyDialogue, ANewLinkForgetsTheVersionAndAKnownOneNeedsNoDialogue) {
  IdentifyDialogue dialogue;
  dialogue.reply("Firmware 2.4.1", chairFacts(), 10);
  dialogue.linkUp();
  EXPECT_EQ(dialogue.version(), std::nullopt);
  EXPECT_EQ(dialogue.phase(), Phase::notStarted);

  dialogue.known("demo");
  EXPECT_EQ(dialogue.version(), "demo");
  // These facts would start a dialogue on a new link, as the first test shows; it is the version
  // given by known that holds it back.
  EXPECT_FALSE(dialogue.drive(chairFacts(), 10));
}

// The word is matched in any case and anywhere in the line, even inside "iFIRMWARE". Dots and
// commas are trimmed from the end of what follows but dots inside it stay, so "3.0." gives "3.0".
// A piece made only of punctuation is passed over: ",, 5.1" gives "5.1", and "., " with nothing
// after it gives no version.
TEST(IdentifyDialogue, ParseFirmwareTakesTheFirstWordAfterIt) {
  struct Case {
    const char* line;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"Firmware 2.4.1", "2.4.1"},     {"Varnel Controller Firmware 2.4.1, build 77", "2.4.1"},
      {"iFIRMWARE   3.0.", "3.0"},     {"firmware\t1.2b\r", "1.2b"},
      {"Firmware ,, 5.1", "5.1"},      {"Firmware", std::nullopt},
      {"Firmware   ", std::nullopt},   {"Firmware .,", std::nullopt},
      {"Version 2.4.1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(IdentifyDialogue::parseFirmware(c.line), c.version);
  }
}

}  // namespace
}  // namespace oskavel

/*
 * Checks the step lists for set-up, check, re-check, second round and turn-off, and the bytes each
 * command becomes. The lists are data only: a step holds a command, the reply it waits for, a
 * timeout and two flags, and a pause is a step without a command. Encrypted commands are checked
 * by letting an emulator with the same keys read them.
 */
#include "chair/wifi/WifiScripts.h"

#include <gtest/gtest.h>

#include "chair/protocol/ParserFixtures.h"
#include "support/chair/ChairEmulator.h"

namespace oskavel {
namespace {

// Turns steps into texts so that one comparison covers both their order and the length of pauses.
// A 20 s pause becomes "pause 20"; fractions of a second would be cut off.
std::vector<std::string> commands(const std::vector<WifiStep>& steps) {
  std::vector<std::string> out;
  for (const auto& step : steps) {
    out.push_back(step.isPause() ? "pause " + std::to_string(int(step.timeout)) : step.command);
  }
  return out;
}

const WifiPlan plan{"Home", "hunter22", "192.168.1.23", 3000};

TEST(WifiScripts, SetUpCheckAndTurnOffSendTheirCommandsInOrder) {
  EXPECT_EQ(commands(WifiScripts::setup(plan, false)),
            (std::vector<std::string>{">", ">wifi-baseConfig",
                                      ">wifi-setClient=Home,hunter22,192.168.1.23,3000", "pause 20",
                                      ">wifi-getIp", ">wifi-getRssi", ">wifi-boot-on=1",
                                      ">wifi-auto-off=0", ">wifi-onOff=1", ">exit"}));
  auto turningOn = commands(WifiScripts::setup(plan, true));
  // The ten steps of an ordinary set-up plus the one that turns Wi-Fi on.
  EXPECT_EQ(turningOn.size(), 11u);
  EXPECT_EQ(turningOn[1], ">wifi-onOff=1");
  EXPECT_EQ(commands(WifiScripts::check()),
            (std::vector<std::string>{">", ">wifi-getIp", ">wifi-getRssi", ">exit"}));
  EXPECT_EQ(commands(WifiScripts::turnOff()),
            (std::vector<std::string>{">", ">wifi-onOff=0", ">wifi-boot-on=0", ">exit"}));
  // It enters command mode again after its pause, because the script before it ended with an exit.
  auto recheck = WifiScripts::recheck();
  EXPECT_EQ(commands(recheck),
            (std::vector<std::string>{"pause 6", ">", ">wifi-getIp", ">wifi-getRssi", ">exit"}));
  // The second round is a short pause followed by exactly the first round's steps.
  auto again = commands(WifiScripts::secondRound(plan, false));
  EXPECT_EQ(again.front(), "pause 3");
  EXPECT_EQ(std::vector<std::string>(again.begin() + 1, again.end()),
            commands(WifiScripts::setup(plan, false)));
}

TEST(WifiScripts, OnlyCommandModeAndBaseConfigAreRequiredAndOnlyTheClientRepeatsItsBlock) {
  for (const auto& step : WifiScripts::setup(plan, true)) {
    // A failure of one of these two ends a set-up at once; the other steps may fail and the script
    // still goes on.
    bool required = step.command == ">" || step.command == ">wifi-baseConfig";
    EXPECT_EQ(step.required, required) << step.command;
    EXPECT_EQ(step.lcsWrite, step.command.starts_with(">wifi-setClient=")) << step.command;
  }
  auto steps = WifiScripts::setup(plan, false);
  // The fields are the command, the reply awaited, the timeout in seconds, whether it is required,
  // and whether its last block is repeated.
  EXPECT_EQ(steps[0], (WifiStep{">", "EnterCommandMode", 4, true, false}));
  EXPECT_EQ(steps[1], (WifiStep{">wifi-baseConfig", "wifi-baseConfig", 45, true, false}));
  EXPECT_EQ(steps[2].reply, "wifi-setClient");
  EXPECT_EQ(steps[2].timeout, 60);
  // In a pause the timeout is the length of the wait.
  EXPECT_EQ(steps[3], (WifiStep{"", "", 20, false, false}));
  EXPECT_EQ(steps[4].timeout, 12);
}

TEST(WifiScripts, StepNamesForTheNoAnswerMessage) {
  EXPECT_EQ(WifiScripts::stepName(">"), "command mode");
  EXPECT_EQ(WifiScripts::stepName(">wifi-baseConfig"), "wifi-baseConfig");
  // The name stops at the equals sign, so the network name and password don't get into the message
  // shown to the user.
  EXPECT_EQ(WifiScripts::stepName(">wifi-setClient=Home,pw,1.2.3.4,3000"), "wifi-setClient");
}

TEST(WifiScripts, CommandsArePlainForPlainAndEcbChairsAndEncryptedOtherwise) {
  // A plain command is its text and a line feed, and needs no keys.
  EXPECT_EQ(WifiScripts::commandBytes(">", "plain", std::nullopt, std::nullopt), bytesOf(">\n"));
  EXPECT_EQ(WifiScripts::commandBytes(">", "ecb", std::nullopt, std::nullopt), bytesOf(">\n"));
  for (const char* format : {"strong", ""}) {  // "" before the first frame
    auto bytes = WifiScripts::commandBytes(">wifi-getIp", format, testkeys::k1, testkeys::k2);
    ASSERT_TRUE(bytes.has_value()) << format;
    ChairEmulator::Config config;
    config.key1 = testkeys::k1;
    config.key2 = testkeys::k2;
    config.ecbKey = testkeys::ecb;
    ChairEmulator chair(config);
    chair.receive(*bytes);
    // The flag proves that the emulator received the command encrypted, and the text that it
    // decoded to the same command.
    EXPECT_EQ(chair.commands(), (std::vector<ChairEmulator::Command>{{">wifi-getIp", true}}))
        << format;
  }
  // Without both keys there are no bytes at all; the command doesn't fall back to plain text.
  EXPECT_EQ(WifiScripts::commandBytes(">", "strong", std::nullopt, testkeys::k2), std::nullopt);
  // One byte short: a key of the wrong length is refused like a missing one.
  Bytes shortKey(testkeys::k1.begin(), testkeys::k1.end() - 1);
  EXPECT_EQ(WifiScripts::commandBytes(">", "", shortKey, testkeys::k2), std::nullopt);
}

TEST(WifiScripts, LongWritesRepeatTheirLastPartialBlock) {
  // A network name and password of 40 bytes together make a 75-byte client command.
  WifiPlan forty{"HomeNetwork1234567", "password-of-22-bytes!!", "192.168.1.23", 3000};
  auto client = WifiScripts::commandBytes(WifiScripts::clientCommand(forty), "plain", std::nullopt,
                                          std::nullopt);
  ASSERT_TRUE(client.has_value());
  // 16 bytes up to and including the equals sign, 40 for name and password, 12 for the host, 4 for
  // the port and 3 commas make 75; the line feed is the 76th.
  ASSERT_EQ(client->size(), 76u);
  Bytes sent = WifiScripts::lcsWriteBytes(*client);
  // 76 is one block of 64 and 12 bytes over. Those 12 are sent a second time: 76 + 12 = 88.
  ASSERT_EQ(sent.size(), 88u);
  EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + 76, client->begin()));
  EXPECT_TRUE(std::equal(sent.begin() + 76, sent.end(), client->begin() + 64));

  // Only a write longer than 64 bytes that doesn't end on a block boundary grows, by its
  // remainder: 100 is 64 + 36 and becomes 136, and 129 becomes 130. 63, 64 and 128 stay as they
  // are.
  const struct {
    size_t in, out;
  } sizes[] = {{0, 0}, {63, 63}, {64, 64}, {100, 136}, {128, 128}, {129, 130}};
  for (const auto& s : sizes) {
    EXPECT_EQ(WifiScripts::lcsWriteBytes(Bytes(s.in, 'x')).size(), s.out) << s.in;
  }
}

}  // namespace
}  // namespace oskavel

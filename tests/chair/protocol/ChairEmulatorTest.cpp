// The emulator against the real parser and command encoder: what the controller
// will see when it drives a chair.
#include "support/chair/ChairEmulator.h"

#include <gtest/gtest.h>

#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/ParserFixtures.h"

namespace oskavel {
namespace {

// Sets the three keys and leaves the format at its default; a test that needs another one changes
// `format` before it builds the emulator.
ChairEmulator::Config strongChair() {
  ChairEmulator::Config config;
  config.key1 = testkeys::k1;
  config.key2 = testkeys::k2;
  config.ecbKey = testkeys::ecb;
  return config;
}

// Holds the same keys as strongChair(): the ECB key through the constructor, the pair through
// setKeys(). That lets one parser read all three formats.
OskavelParser hostParser() {
  OskavelParser parser(testkeys::ecb);
  parser.setKeys(testkeys::pair);
  return parser;
}

// Keeps the info texts in order and passes over events of other kinds, so a test can compare a
// whole dialogue at once.
std::vector<std::string> infos(const std::vector<OskavelEvent>& events) {
  std::vector<std::string> texts;
  for (const auto& event : events) {
    if (auto* text = event.asInfo()) {
      texts.push_back(*text);
    }
  }
  return texts;
}

TEST(ChairEmulator, StreamsFramesOfItsKindOnTheTestsClock) {
  for (const char* format : {"plain", "ecb", "strong"}) {
    auto config = strongChair();
    config.format = format;
    ChairEmulator chair(config);
    chair.setPose({10, -20, 0, 45, 0, 0, 90});
    // The time lies half a period past the last frame, so rounding in the clock can't change the
    // count of ten.
    chair.advanceTo(0.095);  // frames at 0, 0.01, ... 0.09
    auto parser = hostParser();
    const auto events = parser.feed(chair.takeOutput());
    ASSERT_EQ(events.size(), 10u) << format;
    const auto* frame = events[0].asFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->format, format);
    EXPECT_NEAR(frame->v[0], 10, 0.01);
    EXPECT_NEAR(frame->v[6], 90, 0.01);
    // The first takeOutput() emptied the buffer, and time hasn't moved since.
    EXPECT_TRUE(chair.takeOutput().empty());
    chair.advanceTo(0.05);  // never backward
    EXPECT_TRUE(chair.takeOutput().empty());
  }
}

TEST(ChairEmulator, AnswersIdentityRequestsSignedUnderKey2) {
  ChairEmulator chair(strongChair());
  const Bytes request = OskavelParser::idRequest().value();
  chair.receive(request);
  auto parser = hostParser();
  const auto events = parser.feed(chair.takeOutput());
  ASSERT_EQ(events.size(), 1u);
  const auto* id = events[0].asID();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->serial, chair.config().serial);
  // The request is a two-byte header and 16 further bytes; the chair sends back just those 16,
  // which are also what its signature covers.
  EXPECT_EQ(id->raw, Bytes(request.begin() + 2, request.end()));
  EXPECT_TRUE(OskavelParser::verifyKey2(testkeys::pair, *id));
  EXPECT_TRUE(OskavelParser::verifyKey2(chair.keys(), *id));
  EXPECT_EQ(chair.idRequests().size(), 1u);
}

TEST(ChairEmulator, EncryptedIdentifyDialogue) {
  for (bool encryptReplies : {false, true}) {
    auto config = strongChair();
    config.encryptReplies = encryptReplies;
    ChairEmulator chair(config);
    auto parser = hostParser();
    parser.feed(chair.poseFrame());  // the host has seen a strong pose
    chair.receive(OskavelParser::encodeCommand(">", testkeys::k1, testkeys::k2).value());
    EXPECT_TRUE(chair.inCommandMode());
    // A chair still streaming would put out about a hundred frames in this second.
    chair.advanceTo(1);
    EXPECT_EQ(infos(parser.feed(chair.takeOutput())),
              std::vector<std::string>{"CMD:EnterCommandMode"})
        << "no frames in command mode";
    chair.receive(OskavelParser::encodeCommand(">identify", testkeys::k1, testkeys::k2).value());
    EXPECT_EQ(infos(parser.feed(chair.takeOutput())),
              std::vector<std::string>{"CMD:Firmware 2.4.1"});
    chair.receive(OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2).value());
    EXPECT_FALSE(chair.inCommandMode());
    EXPECT_EQ(chair.commands(), (std::vector<ChairEmulator::Command>{
                                    {">", true}, {">identify", true}, {">exit", true}}));
  }
}

TEST(ChairEmulator, PlainCommandLinesAndScriptedReplies) {
  auto config = strongChair();
  config.format = "plain";
  config.wifiIP = "192.168.1.37";
  ChairEmulator chair(config);
  chair.setReply(">wifi-baseConfig", "wifi-baseConfig=ERR");
  // No value means no answer at all. The reply is set for the part before the equals sign, while
  // the command arrives as >wifi-boot-on=1; the expected list has no line for it.
  chair.setReply(">wifi-boot-on", std::nullopt);
  auto parser = hostParser();
  // Lines may end in LF or in CR LF, and several may come in one call.
  chair.receive(bytesOf(">\n>wifi-getIp\r\n>wifi-getRssi\n>wifi-baseConfig\n>wifi-boot-on=1\n"));
  // The noise line never gets its line end: the next '>' starts afresh, so it leaves no answer.
  // ">ex" stays pending until the next call brings "it" and the line end, which makes ">exit".
  chair.receive(bytesOf(">wifi-onOff=1\n>\x01 noise>ex"));
  chair.receive(bytesOf("it\n"));
  EXPECT_EQ(infos(parser.feed(chair.takeOutput())),
            (std::vector<std::string>{"CMD:EnterCommandMode", "CMD:wifi-getIp=192.168.1.37",
                                      "CMD:wifi-getRssi= -61", "CMD:wifi-baseConfig=ERR",
                                      "CMD:wifi-onOff=OK", "CMD:exit"}));
}

TEST(ChairEmulator, RejectsCommandFramesUnderOtherKeysAndStaysSilentWhenTold) {
  ChairEmulator chair(strongChair());
  // The two keys are swapped, so the frame is well formed but fails the chair's check.
  chair.receive(OskavelParser::encodeCommand(">", testkeys::k2, testkeys::k1).value());
  EXPECT_EQ(chair.rejectedFrames(), 1);
  EXPECT_FALSE(chair.inCommandMode());
  chair.setSilent(true);
  chair.receive(OskavelParser::idRequest().value());
  chair.receive(OskavelParser::encodeCommand(">", testkeys::k1, testkeys::k2).value());
  EXPECT_TRUE(chair.takeOutput().empty());
  // The one entry is the ">" received while silent. Neither the frame rejected before it nor the
  // identity request counts as a command.
  EXPECT_EQ(chair.commands().size(), 1u) << "commands are still recorded";
}

TEST(ChairEmulator, LoneHashWakesAChairThatStoppedStreaming) {
  ChairEmulator chair(strongChair());
  chair.setStreaming(false);
  // The emulator's clock runs on while streaming is off, though no frames are made.
  chair.advanceTo(0.5);
  EXPECT_TRUE(chair.takeOutput().empty());
  chair.receive(bytesOf("#"));
  chair.advanceTo(0.52);
  // Two records cover the 0.02 seconds since the wake. The fifty or so frames of the stopped half
  // second are not made up for.
  EXPECT_EQ(chair.takeRecords().size(), 2u);
}

}  // namespace
}  // namespace oskavel

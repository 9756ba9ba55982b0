/*
 * Feeds records built by ChairRecords into a parser and compares the events that come out, for
 * plain, "ecb" and strong frames, text lines and identity blocks. The parser keeps unfinished
 * bytes in a buffer between calls, so many tests cut a stream in pieces and look at what is left
 * waiting. It also remembers the last strong pose, which changes how a later ambiguous record is
 * read; tests that depend on this feed a pose first. Other tests start from a fresh parser from
 * makeParser, with or without the chair's two keys.
 */
#include "chair/protocol/OskavelParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chair/protocol/AES128.h"
#include "chair/protocol/ParserFixtures.h"
#include "chair/protocol/Utf8Text.h"
#include "support/common/ScopedEnv.h"

namespace oskavel {
namespace {

using Values = ChairRecords::Values;

// Holds both ends of the 16-bit range, small values and both signs, so a swapped byte order or a
// lost sign would show.
const Values somePose{100, -200, 300, -32768, 32767, 1, 0};

OskavelParser makeParser(bool withKeys = true) {
  OskavelParser parser(testkeys::ecb);
  if (withKeys) {
    parser.setKeys(testkeys::pair);
  }
  return parser;
}

// Builds the expected angles with the parser's own conversion, starting after the two header bytes
// of the plain frame. The conversion itself is therefore checked apart from this, in
// PoseValuesBecomeDegrees.
OskavelFrame frameOf(const Values& values, const std::string& format) {
  Bytes raw = ChairRecords::plainFrame(values);
  return {OskavelParser::angles(raw, 2), format};
}

// The events of the chunks fed one after the other through one list the caller keeps,
// which every call empties before it adds its own.
std::vector<OskavelEvent> feedAllKept(OskavelParser& parser, const std::vector<Bytes>& chunks) {
  std::vector<OskavelEvent> kept{OskavelEvent::encryptedNoKey()};  // a stale event
  std::vector<OskavelEvent> events;
  for (const auto& chunk : chunks) {
    parser.feed(chunk, kept);
    // The events must be copied out now, because the next feed empties `kept`.
    events.insert(events.end(), kept.begin(), kept.end());
  }
  return events;
}

// Feeds the stream whole, split once at every offset, and byte by byte, each time
// into a fresh parser made by `make`, and expects the same events every time, whether
// each call returns its events or leaves them in a kept list.
void expectSameEventsHoweverSplit(const Bytes& stream, const std::vector<OskavelEvent>& expected,
                                  const std::function<OskavelParser()>& make) {
  std::vector<std::pair<std::string, std::vector<Bytes>>> splits{{"whole", {stream}}};
  // Both parts are never empty. A 16-byte plain frame gives 15 cuts, and with the whole stream and
  // the single bytes 17 ways to arrive.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    Bytes head(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    Bytes tail(stream.begin() + static_cast<std::ptrdiff_t>(cut), stream.end());
    splits.push_back({"split at " + std::to_string(cut), {head, tail}});
  }
  std::vector<Bytes> single;
  for (uint8_t byte : stream) {
    single.push_back({byte});
  }
  splits.push_back({"byte by byte", single});
  for (const auto& [how, chunks] : splits) {
    auto returned = make();
    EXPECT_EQ(feedAll(returned, chunks), expected) << how;
    // A second fresh parser is needed: the first may hold a last strong frame, which can change
    // how the same bytes are read.
    auto kept = make();
    EXPECT_EQ(feedAllKept(kept, chunks), expected) << how << ", into a kept list";
  }
}

TEST(OskavelParser, PoseValuesBecomeDegrees) {
  struct Case {
    uint8_t low, high;
    double degrees;
  } cases[] = {
      {0xFF, 0x7F, 180.0}, {0x00, 0x80, -32768.0 * 180.0 / 32767.0}, {0x01, 0x00, 180.0 / 32767.0},
      {0x00, 0x00, 0.0},   {0xFF, 0xFF, -180.0 / 32767.0},
  };
  for (const auto& c : cases) {
    // Seven little-endian 16-bit values take 14 bytes; bytes 6 and 7 are the fourth, index 3. So
    // 0xFF 0x7F is 32767, which times 180 / 32767 gives 180 degrees.
    Bytes bytes(14, 0);
    bytes[6] = c.low;
    bytes[7] = c.high;
    EXPECT_DOUBLE_EQ(OskavelParser::angles(bytes, 0)[3], c.degrees);
  }
  Bytes minimum{0x00, 0x80};
  minimum.resize(14);
  // The scale divides by 32767, so -32768 comes out slightly beyond -180 and is not clamped.
  EXPECT_NEAR(OskavelParser::angles(minimum, 0)[0], -180.0055, 0.0001);
}

// In the noise case '#' and '$' appear without the byte that would make them a header, and the
// parser must step past them without losing the frame behind. The identity case expects the serial
// with its padding blanks, not trimmed.
TEST(OskavelParser, EveryRecordKindSplitAnywhereYieldsTheSameEvents) {
  const Bytes raw(16, 0x41);
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<OskavelEvent> events;
  } cases[] = {
      {"plain frame",
       ChairRecords::plainFrame(somePose),
       {OskavelEvent::frame(frameOf(somePose, "plain"))}},
      {"ecb frame",
       ChairRecords::ecbFrame(somePose, testkeys::ecb),
       {OskavelEvent::frame(frameOf(somePose, "ecb"))}},
      {"strong pose",
       ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv),
       {OskavelEvent::frame(frameOf(somePose, "strong"))}},
      {"command reply line",
       ChairRecords::line("CMD:EnterCommandMode"),
       {OskavelEvent::info("CMD:EnterCommandMode")}},
      {"identity answer with CMD: prefix",
       ChairRecords::identityBlock("SERIAL-0001", raw, testkeys::k2, "CMD:"),
       {OskavelEvent::id(
           {"SERIAL-0001               ", raw, AES128::ecbEncrypt(testkeys::k2, raw)})}},
      {"noise between frames",
       join({bytesOf("xx#?$"), ChairRecords::plainFrame(somePose), bytesOf("zz"),
             ChairRecords::plainFrame(Values{})}),
       {OskavelEvent::frame(frameOf(somePose, "plain")),
        OskavelEvent::frame(frameOf(Values{}, "plain"))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectSameEventsHoweverSplit(c.stream, c.events, [] { return makeParser(); });
  }
}

TEST(OskavelParser, StrongTextAfterAStrongPoseIsWaitedForWhereverSplit) {
  const Bytes pose = ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv);
  const Bytes text = ChairRecords::strongText("CMD:wifi-getIp=192.168.1.37", testkeys::k1,
                                              testkeys::k2, testkeys::iv);
  // The pose's own event is dropped here, so the expected list holds the text alone. Without the
  // pose, the parser would read the first 18 bytes of the text frame as an "ecb" record as soon as
  // they arrived.
  auto primed = [&] {
    auto parser = makeParser();
    parser.feed(pose);
    return parser;
  };
  expectSameEventsHoweverSplit(text, {OskavelEvent::info("CMD:wifi-getIp=192.168.1.37")}, primed);
}

TEST(OskavelParser, IdentityBlockLosesItsStartWhenCutRightAfterS) {
  const Bytes raw(16, 0x42);
  const Bytes block = ChairRecords::identityBlock("SER", raw, testkeys::k2);
  // One or two bytes are too few to recognise the block, and the parser passes over them instead
  // of waiting, so the rest no longer has a start. Three bytes are enough. Behind "CMD:" the block
  // survives any cut, as the split test above shows.
  for (size_t cut : {1u, 2u}) {
    auto parser = makeParser();
    Bytes head(block.begin(), block.begin() + cut);
    Bytes tail(block.begin() + cut, block.end());
    EXPECT_TRUE(feedAll(parser, {head, tail}).empty()) << cut;
  }
  auto parser = makeParser();
  Bytes head(block.begin(), block.begin() + 3);
  Bytes tail(block.begin() + 3, block.end());
  EXPECT_EQ(feedAll(parser, {head, tail}).size(), 1u);
}

TEST(OskavelParser, PlainFrameCutEarlyYieldsNothingUntilComplete) {
  const Bytes frame = ChairRecords::plainFrame(somePose);
  // The cuts leave half a header, a header without values, and a frame one byte short of its 16.
  for (size_t cut : {1u, 2u, 15u}) {
    auto parser = makeParser();
    EXPECT_TRUE(parser.feed(std::span(frame).first(cut)).empty());
    EXPECT_EQ(parser.feed(std::span(frame).subspan(cut)).size(), 1u);
  }
}

TEST(OskavelParser, HashWithoutBangIsPassedOver) {
  auto parser = makeParser();
  // The stream starts with "##!". The parser may drop only the first '#'; skipping two bytes at a
  // time would swallow the start of the real frame.
  auto events = parser.feed(join({bytesOf("#"), ChairRecords::plainFrame(somePose)}));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], OskavelEvent::frame(frameOf(somePose, "plain")));
}

TEST(OskavelParser, AmbiguousEcbLengthDependsOnWhetherAStrongPoseWasSeen) {
  // An "ecb" frame whose first ciphertext bytes read as a length of 1 to 122 (not 16).
  Values values{};
  Bytes ecb;
  // Tries one value after another until the ciphertext happens to start with a fitting length.
  // About 121 of 65536 first byte pairs do, so some hundreds of tries are usual. Length 16 is
  // ruled out because it marks a strong pose, which even a fresh parser waits for.
  for (int16_t seed = 0;; ++seed) {
    values[6] = seed;
    ecb = ChairRecords::ecbFrame(values, testkeys::ecb);
    const int plen = ecb[2] << 8 | ecb[3];
    if (plen >= 1 && plen <= 122 && plen != 16) {
      break;
    }
  }
  const auto expected = OskavelEvent::frame(frameOf(values, "ecb"));

  auto fresh = makeParser();
  // With no strong pose seen, 18 bytes are enough and the record is read as "ecb" at once.
  EXPECT_EQ(fresh.feed(ecb), std::vector<OskavelEvent>{expected});

  auto primed = makeParser();
  primed.feed(ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv));
  EXPECT_TRUE(primed.feed(ecb).empty()) << "waits for the strong reading";
  // More "ecb" frames fill the bytes a strong frame would need; no trailer there.
  const auto events = primed.feed(join({ecb, ecb, ecb, ecb, ecb, ecb, ecb, ecb, ecb}));
  ASSERT_FALSE(events.empty());
  // Ten records make 180 bytes, more than the 166 of the longest strong frame, so the wait must be
  // over. Only the first event is compared, since records near the end may be waiting again for
  // bytes that do not come.
  EXPECT_EQ(events[0], expected);
}

TEST(OskavelParser, EcbWithLengthOutsideStrongRangeDecodesAtEighteenBytes) {
  // Strong lengths run from 1 to 122; 0 and 123 lie just outside, the others far above. For these
  // the parser need not wait, even though the two bytes are really the start of the ciphertext.
  for (uint16_t plen : {0, 123, 0x7FFF, 0xFFFF}) {
    Bytes record{'$', '*', static_cast<uint8_t>(plen >> 8), static_cast<uint8_t>(plen & 0xFF)};
    for (uint8_t k = 0; k < 14; ++k) {
      record.push_back(static_cast<uint8_t>(k * 17));
    }
    const Bytes plain = AES128::ecbDecrypt(testkeys::ecb, std::span(record).subspan(2, 16));
    // Decrypted "ecb" data has no "#!" header, so the angles start at offset 0, not at 2 as in a
    // plain frame.
    const auto expected = OskavelEvent::frame({OskavelParser::angles(plain, 0), "ecb"});
    auto parser = makeParser();
    // The record is 18 bytes long: at 17 it must wait, and the last byte completes it.
    EXPECT_TRUE(parser.feed(std::span(record).first(17)).empty()) << plen;
    EXPECT_EQ(parser.feed(std::span(record).subspan(17)), std::vector<OskavelEvent>{expected});
  }
}

TEST(OskavelParser, StrongPoseCutShortIsAlwaysWaitedFor) {
  const Bytes frame = ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv);
  auto parser = makeParser();
  // Forty bytes would be plenty for an "ecb" record, but the length field says 16, so the parser
  // waits for all 54 and consumes none, even with no earlier strong pose.
  EXPECT_TRUE(parser.feed(std::span(frame).first(40)).empty());
  EXPECT_EQ(parser.buf().size(), 40u);
  EXPECT_EQ(parser.feed(std::span(frame).subspan(40)).size(), 1u);
}

TEST(OskavelParser, StrongFrameOutcomes) {
  const auto& k1 = testkeys::k1;
  const auto& k2 = testkeys::k2;
  const auto& iv = testkeys::iv;
  Bytes badMac = ChairRecords::strongPose(somePose, k1, k2, iv);
  // The third byte from the end is the last of the MAC, just before the two-byte trailer.
  badMac[badMac.size() - 3] ^= 1;
  Bytes badCipher = ChairRecords::strongPose(somePose, k1, k2, iv);
  // Byte 25 lies in the ciphertext, which runs from 20 to 35 here.
  badCipher[25] ^= 0x80;
  Bytes shortPose = ChairRecords::plainFrame(somePose);
  shortPose.resize(10);
  struct Case {
    const char* what;
    Bytes frame;
    bool withKeys;
    // One event per frame. Text that is empty once trimmed gives encryptedNoKey although the keys
    // are held, so that event does not prove that keys are missing.
    OskavelEvent event;
  } cases[] = {
      {"pose, keys held", ChairRecords::strongPose(somePose, k1, k2, iv), true,
       OskavelEvent::frame(frameOf(somePose, "strong"))},
      {"no keys", ChairRecords::strongPose(somePose, k1, k2, iv), false,
       OskavelEvent::encryptedNoKey()},
      {"MAC changed", badMac, true, OskavelEvent::macFailed()},
      {"ciphertext changed", badCipher, true, OskavelEvent::macFailed()},
      {"text OK", ChairRecords::strongText("OK", k1, k2, iv), true, OskavelEvent::info("OK")},
      {"only blanks", ChairRecords::strongText(std::string(" \r\n\0\0 ", 6), k1, k2, iv), true,
       OskavelEvent::encryptedNoKey()},
      {"#! below 16 bytes is text", ChairRecords::strongFrame(shortPose, k1, k2, iv), true,
       OskavelEvent::info(Utf8Text::decode(shortPose))},
      {"keys of another chair", ChairRecords::strongPose(somePose, testkeys::k2, testkeys::k1, iv),
       true, OskavelEvent::macFailed()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parser = makeParser(c.withKeys);
    EXPECT_EQ(parser.feed(c.frame), std::vector<OskavelEvent>{c.event});
    // A frame that fails is consumed whole as well; leftovers would be searched for records inside
    // the ciphertext.
    EXPECT_TRUE(parser.buf().empty());
  }
}

TEST(OskavelParser, StrongPoseWithoutKeysStillBecomesTheLastStrongFrame) {
  const Bytes frame = ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv);
  auto parser = makeParser(false);
  parser.feed(frame);
  // The frame is kept even though it could not be decrypted, header and trailer included, in the
  // form verifyKey1 takes to test a pair of keys.
  ASSERT_TRUE(parser.lastStrongFrame());
  EXPECT_EQ(*parser.lastStrongFrame(), frame);
  // A text frame (length field not 16) leaves it as it is.
  parser.feed(ChairRecords::strongText("hello", testkeys::k1, testkeys::k2, testkeys::iv));
  EXPECT_EQ(*parser.lastStrongFrame(), frame);
}

TEST(OskavelParser, TrailerMismatchFallsBackToEcb) {
  Bytes frame = ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv);
  frame.back() = 0x00;
  auto parser = makeParser();
  const auto events = parser.feed(frame);
  // The "ecb" reading uses up only 18 of the 54 bytes and the rest is searched again, so further
  // events may follow and only the first is certain.
  ASSERT_FALSE(events.empty());
  ASSERT_TRUE(events[0].asFrame());
  EXPECT_EQ(events[0].asFrame()->format, "ecb");
  // A frame is remembered only once its trailer fits.
  EXPECT_FALSE(parser.lastStrongFrame());
}

TEST(OskavelParser, EcbWithoutUsableKeyIsConsumedSilently) {
  const Bytes ecb =
      join({ChairRecords::ecbFrame(somePose, testkeys::ecb), ChairRecords::plainFrame(somePose)});
  for (const Bytes& key : {Bytes{}, Bytes(15, 1)}) {
    OskavelParser parser(key);
    const auto events = parser.feed(ecb);
    // The 18 bytes of the "ecb" record go without an event, and the plain frame right behind them
    // is still found.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].asFrame()->format, "plain");
    EXPECT_TRUE(parser.buf().empty());
  }
}

TEST(OskavelParser, TextLines) {
  struct Case {
    const char* what;
    // A std::string with an explicit length, because one case has a NUL in the middle that would
    // end a C string.
    std::string stream;
    std::vector<OskavelEvent> events;
    size_t left;  // bytes still waiting in the buffer
  } cases[] = {
      {"command reply",
       "CMD:EnterCommandMode\r\n",
       {OskavelEvent::info("CMD:EnterCommandMode")},
       0},
      {"reply without LF waits", "CMD:EnterCommandMode", {}, 20},
      {"C then X is passed over", "CX", {}, 0},
      {"banner", "Varnel Controller v3\r\n", {OskavelEvent::info("Varnel Controller v3")}, 0},
      {"i line with Firmware",
       "info Firmware 2.4.1\n",
       {OskavelEvent::info("info Firmware 2.4.1")},
       0},
      {"i line without either", "idle\r\n", {}, 0},
      {"V line unfinished", "Varnel Controller", {}, 0},
      {"CMD:SN= line waits for the identity block", "CMD:SN=abc\n", {}, 7},
      {"trimmed of blanks and NUL",
       std::string("CMD: ok \0\t\r\n", 12),
       {OskavelEvent::info("CMD: ok")},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parser = makeParser();
    EXPECT_EQ(parser.feed(bytesOf(c.stream)), c.events);
    // An unfinished "CMD:" line stays whole (20 bytes), while an unfinished 'V' line is dropped.
    // For "CMD:SN=abc" with its line feed, the four bytes of "CMD:" go and the other 7 wait to
    // become an identity block.
    EXPECT_EQ(parser.buf().size(), c.left);
  }
}

TEST(OskavelParser, LongLineWithoutNewlineIsPassedOver) {
  auto parser = makeParser();
  // The newline sits at offset 164, too far from the start for the line search, so the text gives
  // no event and nothing stays waiting.
  std::string line = "CMD:" + std::string(160, 'x') + "\n";
  EXPECT_TRUE(parser.feed(bytesOf(line)).empty());
  EXPECT_TRUE(parser.buf().empty());
}

TEST(OskavelParser, ReplyIdentityBlockYieldsOneIdAndNoInfo) {
  // These bytes include 10 and 13, line feed and carriage return. The block has to be taken by its
  // length; ending it at the first newline would cut it short.
  const Bytes raw{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::string serial = "ABCDEF01-23456789-ABCDEF01";
  auto parser = makeParser();
  const auto events = parser.feed(ChairRecords::identityBlock(serial, raw, testkeys::k2, "CMD:"));
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].asID());
  EXPECT_EQ(events[0].asID()->serial, serial);
  EXPECT_EQ(events[0].asID()->raw, raw);
  EXPECT_TRUE(OskavelParser::verifyKey2(testkeys::pair, *events[0].asID()));
}

TEST(OskavelParser, NoiseKeepsTheBufferBounded) {
  auto parser = makeParser();
  // "CMD" lines that never end keep bytes waiting; plain noise is skipped outright.
  std::string noise;
  for (int k = 0; k < 5000; ++k) {
    // Each of the four characters can start a record, but none is followed by the byte that would
    // continue it.
    noise += "C$S#"[k % 4];
  }
  parser.feed(bytesOf(noise));
  EXPECT_LE(parser.buf().size(), 512u);
  Bytes random(5000);
  for (size_t k = 0; k < random.size(); ++k) {
    // A fixed pattern, not random data, so a failure can be repeated. 131 is odd, so all 256 byte
    // values occur.
    random[k] = static_cast<uint8_t>(k * 131 + 7);
  }
  parser.feed(random);
  EXPECT_LE(parser.buf().size(), 512u);
}

TEST(OskavelParser, WaitingNeverKeepsMoreThanTheLongestRecord) {
  // Every wait ends once 166 bytes (the longest strong frame) are there, so what
  // stays behind is always shorter, however the bytes arrive.
  Bytes stream;
  for (int k = 0; k < 300; ++k) {
    // The low length byte runs from 0 to 129, covering the strong range, the pose length 16 and
    // values outside the range. Each header is followed by the start of an identity block, the
    // other thing the parser waits for.
    const Bytes start{'$', '*', static_cast<uint8_t>(0), static_cast<uint8_t>(k % 130)};
    stream.insert(stream.end(), start.begin(), start.end());
    stream.insert(stream.end(), {'C', 'M', 'D', ':', 'S', 'N', '=', 'x'});
  }
  for (size_t chunk : {1u, 7u, 64u, 1000u}) {
    auto parser = makeParser();
    for (size_t at = 0; at < stream.size(); at += chunk) {
      // The last piece may be shorter: 3600 bytes in chunks of 7 leave 2 at the end.
      parser.feed(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
      ASSERT_LT(parser.buf().size(), 166u) << chunk;
    }
  }
}

TEST(OskavelParser, ResetForgetsBufferAndLastStrongFrame) {
  auto parser = makeParser();
  parser.feed(ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv));
  // An unfinished line, fed after the pose, so that both the buffer and the last strong frame hold
  // something for reset to clear.
  parser.feed(bytesOf("CMD:wait"));
  ASSERT_TRUE(parser.lastStrongFrame());
  ASSERT_FALSE(parser.buf().empty());
  parser.reset();
  EXPECT_FALSE(parser.lastStrongFrame());
  EXPECT_TRUE(parser.buf().empty());
  // The keys outlive a reset, so a caller need not set them again.
  EXPECT_EQ(parser.keys(), testkeys::pair);
}

TEST(OskavelParser, KeysWithoutEnoughDigitsCountAsNoKeys) {
  auto parser = makeParser(false);
  // A key needs 32 hex digits. The two are judged separately: the 31-digit one is refused and the
  // other kept, but a strong frame needs both.
  parser.setKeys(OskavelKeys{std::string(31, 'a'), Hex::string(testkeys::k2)});
  EXPECT_FALSE(parser.k1());
  EXPECT_TRUE(parser.k2());
  const auto events =
      parser.feed(ChairRecords::strongPose(somePose, testkeys::k1, testkeys::k2, testkeys::iv));
  EXPECT_EQ(events, std::vector<OskavelEvent>{OskavelEvent::encryptedNoKey()});
}

TEST(OskavelParser, IndexOfNewlineHonoursLimitAndEnd) {
  const Bytes bytes = bytesOf("ab\ncd\n");
  EXPECT_EQ(OskavelParser::indexOfNewline(bytes, 0, 10), std::optional<size_t>(2));
  // The result counts from the start of the bytes, not from the position searched from: 5, not 2.
  EXPECT_EQ(OskavelParser::indexOfNewline(bytes, 3, 10), std::optional<size_t>(5));
  // A limit of 2 does not reach the newline at 5.
  EXPECT_EQ(OskavelParser::indexOfNewline(bytes, 3, 2), std::nullopt);
  EXPECT_EQ(OskavelParser::indexOfNewline(bytes, 6, 10), std::nullopt);
}

TEST(OskavelParser, StaticEcbKeyComesFromTheEnvironmentWhenSet) {
  ScopedEnv key("OSKAVEL_ECB_KEY", "A0A1A2A3-A4A5A6A7-A8A9AAAB-ACADAEAF");
  // The dashes between the digit groups are ignored.
  EXPECT_EQ(OskavelParser::staticECBKey(), testkeys::ecb);
  key.set("a0a1a2");
  EXPECT_TRUE(OskavelParser::staticECBKey().empty()) << "too short is no key";
  // 64 digits would make 32 bytes; the value is refused, not shortened to 16.
  key.set(std::string(64, 'a'));
  EXPECT_TRUE(OskavelParser::staticECBKey().empty()) << "too long is no key";
  key.set(std::nullopt);
  const auto built = OskavelParser::staticECBKey();
  // With the variable unset the result depends on the build, so both no key and a full 16-byte key
  // are accepted.
  EXPECT_TRUE(built.empty() || built.size() == 16);
}

}  // namespace
}  // namespace oskavel

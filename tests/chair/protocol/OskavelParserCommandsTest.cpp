/*
 * Checks what the computer sends to the chair, and how candidate keys are checked against what the
 * chair sent. Encoded commands are measured byte by byte, then fed to a parser holding the same
 * keys, which must give the text back or report a failed MAC. A strong frame is '$' '*', a
 * two-byte length, a 16-byte IV, the ciphertext, a 16-byte MAC and the trailer 0xB3 0xB6. Random
 * bytes come from a source that can fail, and then no frame or request is made.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "chair/protocol/AES128.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/ParserFixtures.h"
#include "chair/protocol/Utf8Text.h"
#include "support/common/FailingRandom.h"

namespace oskavel {
namespace {

TEST(OskavelParserCommands, CommandFrameSizesAndLengthBytes) {
  struct Case {
    std::string text;
    // Everything but the ciphertext takes 2+2+16+16+2 = 38 bytes. Sixteen characters fill one
    // block (54), seventeen need a second (70), and an empty text still takes one.
    size_t size;
  } cases[] = {{">exit", 54}, {std::string(16, 'a'), 54}, {std::string(17, 'a'), 70}, {"", 54}};
  for (const auto& c : cases) {
    const Bytes frame = OskavelParser::encodeCommand(c.text, testkeys::k1, testkeys::k2).value();
    EXPECT_EQ(frame.size(), c.size) << c.text;
    EXPECT_EQ(frame[0], '$');
    EXPECT_EQ(frame[1], '*');
    EXPECT_EQ(frame[2], 0);
    // The length field counts the text before padding, which is how the reader knows where the
    // padding starts.
    EXPECT_EQ(frame[3], c.text.size());
    EXPECT_EQ(frame[frame.size() - 2], 0xB3);
    EXPECT_EQ(frame[frame.size() - 1], 0xB6);
  }
}

TEST(OskavelParserCommands, EncodedCommandParsesBackAsTrimmedText) {
  for (std::string text :
       {std::string(">exit"), std::string(">identify  "),
        std::string(">wifi-setClient=home,secret12,192.168.1.23,3000"), std::string(122, 'w')}) {
    OskavelParser parser(testkeys::ecb);
    parser.setKeys(testkeys::pair);
    const auto events =
        parser.feed(OskavelParser::encodeCommand(text, testkeys::k1, testkeys::k2).value());
    ASSERT_EQ(events.size(), 1u) << text;
    ASSERT_TRUE(events[0].asInfo()) << text;
    // The parser trims what it decrypts, so the blanks after ">identify" are not expected back.
    EXPECT_EQ(*events[0].asInfo(), std::string(Utf8Text::trimLineEnds(text)));
  }
}

TEST(OskavelParserCommands, AnyChangedCipherOrMacByteFailsTheMac) {
  const Bytes frame = OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2).value();
  // Bytes 20 to 51 of this 54-byte frame are one cipher block and the MAC. The trailer is left
  // out, since without it the bytes no longer read as a strong frame.
  for (size_t at = 20; at < frame.size() - 2; ++at) {
    Bytes changed = frame;
    changed[at] ^= 0x01;
    OskavelParser parser(testkeys::ecb);
    parser.setKeys(testkeys::pair);
    EXPECT_EQ(parser.feed(changed), std::vector<OskavelEvent>{OskavelEvent::macFailed()}) << at;
  }
}

TEST(OskavelParserCommands, EveryEncodingDrawsANewIV) {
  const Bytes a = OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2).value();
  const Bytes b = OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2).value();
  EXPECT_NE(Bytes(a.begin() + 4, a.begin() + 20), Bytes(b.begin() + 4, b.begin() + 20));
  // A new IV must also change the first cipher block, although text and keys are the same.
  EXPECT_NE(Bytes(a.begin() + 20, a.begin() + 36), Bytes(b.begin() + 20, b.begin() + 36));
}

TEST(OskavelParserCommands, UnusableKeysGiveAFrameWithoutCipherOrMac) {
  // A 15-byte key cannot be used, which leaves header, length, IV and trailer: 2+2+16+2 = 22.
  EXPECT_EQ(OskavelParser::encodeCommand(">exit", Bytes(15, 0), testkeys::k2).value().size(), 22u);
}

TEST(OskavelParserCommands, IdRequestsAvoidCommandBytes) {
  // The nonce is random, so a single request could avoid the command bytes by luck; 200 requests
  // test 3200 bytes.
  for (int k = 0; k < 200; ++k) {
    const Bytes request = OskavelParser::idRequest().value();
    ASSERT_EQ(request.size(), 18u);
    EXPECT_EQ(request[0], 0x21);
    EXPECT_EQ(request[1], 0x0A);
    for (size_t at = 2; at < 18; ++at) {
      EXPECT_FALSE(OskavelParser::isCommandByte(request[at])) << int(request[at]);
    }
  }
  const Bytes nonce(16, 0x55);
  EXPECT_EQ(OskavelParser::idRequest(nonce), join({Bytes{0x21, 0x0A}, nonce}));
}

TEST(OskavelParserCommands, AFailedRandomSourceMakesNoCommandAndNoIdRequest) {
  FailingRandom random;
  EXPECT_EQ(OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2, random),
            std::nullopt);
  // Failing at the first of a request's bytes, or after some were drawn.
  for (int drawn : {0, 1, 15}) {
    // After `drawn` good bytes one draw fails, and the request must be dropped whole, not sent
    // with a short nonce.
    random.failAfter(drawn, 1);
    EXPECT_EQ(OskavelParser::idRequest(random), std::nullopt) << drawn;
    EXPECT_TRUE(OskavelParser::idRequest(random)) << "the source works again";
  }
  EXPECT_TRUE(OskavelParser::encodeCommand(">exit", testkeys::k1, testkeys::k2, random));
}

TEST(OskavelParserCommands, VerifyKey2ChecksTheSignature) {
  const Bytes raw(16, 0x33);
  OskavelID id{"S", raw, AES128::ecbEncrypt(testkeys::k2, raw)};
  EXPECT_TRUE(OskavelParser::verifyKey2(testkeys::pair, id));
  id.signedBytes.back() ^= 1;
  EXPECT_FALSE(OskavelParser::verifyKey2(testkeys::pair, id));
  // Fifteen bytes are not a whole AES block, so there is nothing to compare and the check fails.
  OskavelID odd{"S", Bytes(15, 1), Bytes(15, 1)};
  EXPECT_FALSE(OskavelParser::verifyKey2(testkeys::pair, odd));
  EXPECT_FALSE(OskavelParser::verifyKey2({Hex::string(testkeys::k1), std::string(31, '1')}, id));
}

TEST(OskavelParserCommands, VerifyKey1LooksOnlyAtTheFirstBlock) {
  Bytes frame =
      ChairRecords::strongPose({1, 2, 3, 4, 5, 6, 7}, testkeys::k1, testkeys::k2, testkeys::iv);
  EXPECT_TRUE(OskavelParser::verifyKey1(testkeys::pair, frame));
  frame[40] ^= 0xFF;  // the MAC
  EXPECT_TRUE(OskavelParser::verifyKey1(testkeys::pair, frame));
  // The first cipher block ends at byte 36 (4 + 16 + 16), so 35 bytes are one too few.
  EXPECT_FALSE(OskavelParser::verifyKey1(testkeys::pair, std::span(frame).first(35)));
  EXPECT_FALSE(OskavelParser::verifyKey1({std::string(31, 'a'), Hex::string(testkeys::k2)}, frame));
  EXPECT_FALSE(
      OskavelParser::verifyKey1({Hex::string(testkeys::k2), Hex::string(testkeys::k2)}, frame));
}

}  // namespace
}  // namespace oskavel

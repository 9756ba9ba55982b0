/*
 * Converts hex text to bytes and back. Parsing is lenient about separators and case but strict
 * about the number of digits, while writing gives one plain lower-case form, so a round trip
 * normalises the text.
 */
#include "base/Hex.h"

#include <gtest/gtest.h>

#include <array>

namespace oskavel {
namespace {

TEST(Hex, BytesAcceptsSeparatorsAndMixedCase) {
  auto bytes = Hex::bytes("00112233-4455aAbB-CcDdEeFf-01234567");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Hex::string(*bytes), "001122334455aabbccddeeff01234567");
  EXPECT_EQ(Hex::bytes("00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff")->size(), 16u);
}

TEST(Hex, BytesRejectsTooFewOrOddDigits) {
  // Thirty digits are even but below the minimum of 32; thirty-three are enough but leave half a
  // byte. Thirty-four pass as 17 bytes, so 32 is a lower bound and not a fixed size.
  const std::string thirty(30, 'a');
  const std::string thirtyThree(33, 'a');
  EXPECT_FALSE(Hex::bytes(thirty));
  EXPECT_FALSE(Hex::bytes(thirtyThree));
  EXPECT_FALSE(Hex::bytes(""));
  EXPECT_FALSE(Hex::bytes("not hex at all, not even once"));
  EXPECT_EQ(Hex::bytes(std::string(34, '1'))->size(), 17u);
}

TEST(Hex, StringIsLowerCaseWithoutSeparators) {
  EXPECT_EQ(Hex::string(Bytes{0x00, 0xAB, 0x7F}), "00ab7f");
  EXPECT_EQ(Hex::string(Bytes{}), "");
}

TEST(Hex, StringTakesAnyRunOfBytes) {
  const std::array<uint8_t, 4> digest{0xba, 0x78, 0x16, 0xbf};
  EXPECT_EQ(Hex::string(digest), "ba7816bf");
  EXPECT_EQ(Hex::string(std::span(digest).first(2)), "ba78");
  EXPECT_EQ(Hex::string(bytesOf("\x01\xfe")), "01fe");
}

}  // namespace
}  // namespace oskavel

/*
 * Checks the conversion between hex text and bytes, and OskavelKeys, which keeps two keys as hex
 * text, makes key bytes from them on request and loads them from JSON.
 */
#include "chair/protocol/Hex.h"

#include <gtest/gtest.h>

#include "chair/protocol/OskavelKeys.h"

namespace oskavel {
namespace {

TEST(Hex, BytesAcceptsSeparatorsAndMixedCase) {
  auto bytes = Hex::bytes("00112233-4455aAbB-CcDdEeFf-01234567");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(Hex::string(*bytes), "001122334455aabbccddeeff01234567");
  EXPECT_EQ(Hex::bytes("00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff")->size(), 16u);
}

// Thirty digits are even but under the least count of 32; 33 are enough but odd; 34 pass and give
// 17 bytes.
TEST(Hex, BytesRejectsTooFewOrOddDigits) {
  const std::string thirty(30, 'a');
  const std::string thirtyThree(33, 'a');
  EXPECT_FALSE(Hex::bytes(thirty));
  EXPECT_FALSE(Hex::bytes(thirtyThree));
  EXPECT_FALSE(Hex::bytes(""));
  EXPECT_FALSE(Hex::bytes("not hex at all, not even once"));
  EXPECT_EQ(Hex::bytes(std::string(34, '1'))->size(), 17u);
}

TEST(Hex, StringIsLowerCaseWithoutSeparators) {
  EXPECT_EQ(Hex::string({0x00, 0xAB, 0x7F}), "00ab7f");
  EXPECT_EQ(Hex::string({}), "");
}

TEST(OskavelKeys, KeyBytesAreCutToSixteenOrAbsent) {
  // 64 digits make 32 bytes, of which the first key keeps 16. The second, with 31 digits, gives no
  // key.
  OskavelKeys keys{std::string(64, 'f'), std::string(31, '0')};
  ASSERT_TRUE(keys.k1());
  EXPECT_EQ(keys.k1()->size(), 16u);
  EXPECT_FALSE(keys.k2());
}

TEST(OskavelKeys, JsonNeedsBothTextMembers) {
  // Loading checks only that both members are text: "ab" is accepted here, though it is too short
  // for a key.
  auto keys = nlohmann::json::parse(R"({"key1":"ab","key2":"cd","extra":1})").get<OskavelKeys>();
  EXPECT_EQ(keys, (OskavelKeys{"ab", "cd"}));
  EXPECT_THROW(nlohmann::json::parse(R"({"key1":"ab"})").get<OskavelKeys>(),
               nlohmann::json::exception);
  EXPECT_THROW(nlohmann::json::parse(R"({"key1":"ab","key2":2})").get<OskavelKeys>(),
               nlohmann::json::exception);
}

}  // namespace
}  // namespace oskavel

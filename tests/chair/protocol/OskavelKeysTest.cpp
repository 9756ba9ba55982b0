/*
 * Checks how a pair of hex strings turns into two 16-byte keys, and how the pair is read from
 * JSON, where both members must be text.
 */
#include "chair/protocol/OskavelKeys.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

TEST(OskavelKeys, KeyBytesAreCutToSixteenOrAbsent) {
  // 64 digits give 32 bytes, which are cut to 16; 31 digits fall short of the 32 needed.
  OskavelKeys keys{std::string(64, 'f'), std::string(31, '0')};
  ASSERT_TRUE(keys.k1());
  EXPECT_EQ(keys.k1()->size(), 16u);
  EXPECT_FALSE(keys.k2());
}

TEST(OskavelKeys, JsonNeedsBothTextMembers) {
  auto keys = nlohmann::json::parse(R"({"key1":"ab","key2":"cd","extra":1})").get<OskavelKeys>();
  EXPECT_EQ(keys, (OskavelKeys{"ab", "cd"}));
  EXPECT_THROW(nlohmann::json::parse(R"({"key1":"ab"})").get<OskavelKeys>(),
               nlohmann::json::exception);
  EXPECT_THROW(nlohmann::json::parse(R"({"key1":"ab","key2":2})").get<OskavelKeys>(),
               nlohmann::json::exception);
}

}  // namespace
}  // namespace oskavel

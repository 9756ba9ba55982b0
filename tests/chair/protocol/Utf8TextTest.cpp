/*
 * Checks the text helpers: decoding bytes into valid UTF-8, trimming, upper-casing and the order
 * of names. Decoding does not fail on bad input but puts U+FFFD in place of the bytes it cannot
 * read.
 */
#include "chair/protocol/Utf8Text.h"

#include <gtest/gtest.h>

#include "base/Bytes.h"
#include "chair/keys/LocalizedOrder.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {
namespace {

TEST(Utf8Text, InvalidSequencesBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  // The literal with FF is split before b because a hex escape would otherwise take the b as
  // another digit.
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xC3(", r + "("},
      {"\xE2\x82", r},              // cut short: one maximal subpart
      {"\xED\xA0\x80", r + r + r},  // a surrogate is not UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xC0\xAF", r + r},  // overlong
  };
  for (const auto& c : cases) {
    const Bytes bytes = bytesOf(c.bytes);
    EXPECT_EQ(Utf8Text::decode(bytes), c.text) << c.bytes;
  }
}

TEST(Utf8Text, TrimLineEndsRemovesBlanksAndNul) {
  // The explicit length of 12 keeps the NULs at both ends in the string.
  EXPECT_EQ(Utf8Text::trimLineEnds(std::string("\0 \tCMD:x \r\n\0", 12)), "CMD:x");
  EXPECT_EQ(Utf8Text::trimLineEnds(" \r\n"), "");
}

TEST(TextCase, TrimWhitespaceIncludesUnicodeSpaces) {
  // C2 A0 is the no-break space and E3 80 80 the ideographic space.
  EXPECT_EQ(TextCase::trimWhitespace("\xC2\xA0 Desk\t\n\xE3\x80\x80"), "Desk");
  EXPECT_EQ(TextCase::trimWhitespace("  "), "");
  EXPECT_EQ(TextCase::upper("ab-Cd\xC3\xA9"), "AB-CD\xC3\xA9");
}

TEST(LocalizedOrder, NumbersByValueAndCaseIgnored) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"Oskavel 2", "Oskavel 10", -1},
      {"Oskavel 10", "Oskavel 9", 1},
      {"desk", "Desk", 0},
      {"a", "B", -1},
      {"Oskavel", "Oskavel 1", -1},
      {"x01", "x1", 0},
      {"abc", "abd", -1},
  };
  for (const auto& c : cases) {
    const int order = LocalizedOrder::compare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since just its sign matters.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace oskavel

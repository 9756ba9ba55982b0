/*
 * Checks how KeyStore::parse turns a text into key pairs, each with an optional serial. A JSON
 * object whose entries hold both keys is read as structured data and its keys stay as written.
 * Other text is scanned from left to right for serials and hex runs, which are joined into pairs.
 * The tests compare whole result lists, so a pair too many fails them just like a missing one.
 */
#include <gtest/gtest.h>

#include "chair/keys/KeyStore.h"

namespace oskavel {
namespace {

using Parsed = KeyStore::Parsed;

const std::string keyA = "00112233445566778899aabbccddeeff";
const std::string keyB = "ffeeddccbbaa99887766554433221100";
const std::string keyC = "0123456789abcdef0123456789abcdef";
const std::string keyD = "fedcba9876543210fedcba9876543210";
const std::string serial1 = "0A1B2C3D-4E5F6071-8293A4B5";
const std::string serial2 = "DEADBEEF-00000001-CAFEF00D";

std::string upperText(std::string text) {
  return KeyStore::upper(text);
}

TEST(KeyStoreParse, JsonFormKeepsKeysAsWritten) {
  const std::string text =
      R"({"abc": {"key1": "AABB", "key2": "ccdd"}, "Def": {"key1": "x", "key2": "y"}})";
  auto pairs = KeyStore::parse(text);
  // The test does not rely on the order of pairs read from JSON, so it sorts them first.
  // Dereferencing the serial is valid only because each JSON entry has one, its object key, which
  // comes out upper-cased: "abc" becomes "ABC".
  std::sort(pairs.begin(), pairs.end(), [](auto& a, auto& b) { return *a.serial < *b.serial; });
  EXPECT_EQ(pairs, (std::vector<Parsed>{{"ABC", {"AABB", "ccdd"}}, {"DEF", {"x", "y"}}}));
}

// A serial applies to the pairs after it until another serial follows, and keys are joined two by
// two in text order. With serial1 A B C the result is (A, B), and C is left over and dropped. A
// new serial also drops a waiting key, so that A from one chair never pairs with B from the next.
// Only runs of exactly 32 or 64 digits count here: 32 + 8 = 40 gives no key.
TEST(KeyStoreParse, FreeTextCases) {
  struct Case {
    const char* what;
    std::string text;
    // Expected in text order; unlike the JSON test, nothing is sorted before the comparison.
    std::vector<Parsed> pairs;
  } cases[] = {
      {"empty object", "{}", {}},
      {"JSON without key2 is scanned as text",
       R"({")" + serial1 + R"(": {"key1": ")" + keyA + R"("}, ")" + serial2 + R"(": {"key1": ")" +
           keyB + R"("}})",
       {}},
      {"sentence",
       "Chair " + serial1 + " has keys: KEY1=" + keyA + ", and KEY2 = " + keyB + ".",
       {{serial1, {keyA, keyB}}}},
      {"no serial", keyA + "\n" + keyB, {{std::nullopt, {keyA, keyB}}}},
      {"four keys",
       serial1 + " " + keyA + " " + keyB + " " + keyC + " " + keyD,
       {{serial1, {keyA, keyB}}, {serial1, {keyC, keyD}}}},
      {"three keys", serial1 + " " + keyA + " " + keyB + " " + keyC, {{serial1, {keyA, keyB}}}},
      {"lone key dropped by the next serial",
       serial1 + " " + keyA + " " + serial2 + " " + keyB + " " + keyC,
       {{serial2, {keyB, keyC}}}},
      {"40 digits is no key",
       serial1 + " " + keyA + "01234567" + " " + keyB + " " + keyC,
       {{serial1, {keyB, keyC}}}},
      {"glued to a hex letter is no key",
       "a" + keyA + " " + keyB + "F " + keyC + " " + keyD,
       {{std::nullopt, {keyC, keyD}}}},
      {"upper-case keys come out lower-cased",
       upperText(keyA) + " " + upperText(keyB),
       {{std::nullopt, {keyA, keyB}}}},
      {"lower-case serial comes out upper-cased",
       "0a1b2c3d-4e5f6071-8293a4b5 " + keyA + " " + keyB,
       {{serial1, {keyA, keyB}}}},
      {"64-digit keys are taken whole",
       keyA + keyB + " " + keyC + keyD,
       {{std::nullopt, {keyA + keyB, keyC + keyD}}}},
      {"words around with non-ASCII",
       "Schlüssel für " + serial1 + " – " + keyA + " · " + keyB,
       {{serial1, {keyA, keyB}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyStore::parse(c.text), c.pairs);
  }
}

TEST(KeyStoreParse, KeyStartingInsideASerialIsDropped) {
  // The serial's last group runs on into 24 more hex digits: a 32-digit run that
  // starts inside the serial.
  const std::string text = "0A1B2C3D-4E5F6071-8293A4B5" + std::string("0123456789abcdef01234567") +
                           " " + keyA + " " + keyB;
  // The last group's 8 digits plus 24 more make 32, the length of a key. The serial is still
  // recognised, but the run must not count as a key, or it would pair with keyA and leave keyB
  // over.
  EXPECT_EQ(KeyStore::parse(text), (std::vector<Parsed>{{serial1, {keyA, keyB}}}));
}

}  // namespace
}  // namespace oskavel

/*
 * Hashes each text of a table and compares the digest, written as lowercase hex, with its known
 * value, so the hash and its hex form are checked together.
 */
#include "base/Sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Hex.h"

namespace oskavel {
namespace {

// The standard's examples (FIPS 180-2), the empty text, and bytes that are not text.
TEST(Sha256, DigestsMatchTheKnownAnswers) {
  struct Case {
    const char* name;
    // A std::string keeps its own length, so the last case can hold a zero byte; read as a C
    // string it would end after the first byte.
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"bytes beyond ASCII and a zero", std::string("\xff\x00\x80", 3),
       "ef192b7af54e943f206ab27075ec1805384c972c9959fc5820f1fa7d5268fcef"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex::string(Sha256::digest(c.text)), c.digest) << c.name;
  }
}

}  // namespace
}  // namespace oskavel

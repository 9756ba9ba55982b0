/*
 * Checks AES-128 in ECB and CBC mode against published vectors, through the one-shot AES128
 * functions and through a prepared AES128Key. The one-shot calls return their result and answer
 * bad input with an empty one, while AES128Key writes into the caller's buffer and returns false.
 * The one-shot results also serve as the reference for the prepared key.
 */
#include "chair/protocol/AES128.h"

#include <gtest/gtest.h>

#include "base/Hex.h"
#include "chair/protocol/AES128Key.h"

namespace oskavel {
namespace {

// Text that doesn't parse becomes empty Bytes, so a mistyped vector shows up as a failed
// comparison and not as a crash.
Bytes hex(const std::string& text) {
  auto bytes = Hex::bytes(text);
  return bytes ? *bytes : Bytes{};
}

const std::string nistKey = "2b7e151628aed2a6abf7158809cf4f3c";
// The two literals join into 128 digits, four 16-byte blocks. Hex::bytes has to skip the spaces
// between them.
const std::string nistPlain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";

TEST(AES128, Fips197AppendixCVector) {
  const auto key = hex("000102030405060708090a0b0c0d0e0f");
  const auto plain = hex("00112233445566778899aabbccddeeff");
  const auto cipher = AES128::ecbEncrypt(key, plain);
  EXPECT_EQ(Hex::string(cipher), "69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(AES128::ecbDecrypt(key, cipher), plain);
}

TEST(AES128, Sp80038aEcbVectors) {
  const auto cipher = AES128::ecbEncrypt(hex(nistKey), hex(nistPlain));
  EXPECT_EQ(Hex::string(cipher),
            "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
            "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4");
  EXPECT_EQ(AES128::ecbDecrypt(hex(nistKey), cipher), hex(nistPlain));
}

TEST(AES128, Sp80038aCbcVectors) {
  const auto iv = hex("000102030405060708090a0b0c0d0e0f");
  // The IV enters the first block directly; the other three are chained to the cipher block before
  // them, so four blocks check the chaining too.
  const auto cipher = AES128::cbcEncrypt(hex(nistKey), iv, hex(nistPlain));
  EXPECT_EQ(Hex::string(cipher),
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  EXPECT_EQ(AES128::cbcDecrypt(hex(nistKey), iv, cipher), hex(nistPlain));
}

TEST(AES128, WrongKeyIvOrDataLengthGivesEmptyResult) {
  const Bytes key(16, 1);
  const Bytes iv(16, 2);
  // Each case breaks one length and keeps the others valid, so a failure points at a single check.
  struct Case {
    const char* what;
    Bytes key;
    Bytes iv;
    Bytes data;
  } cases[] = {
      {"15-byte key", Bytes(15, 1), iv, Bytes(16, 0)},
      {"17-byte key", Bytes(17, 1), iv, Bytes(16, 0)},
      {"empty data", key, iv, {}},
      {"17-byte data", key, iv, Bytes(17, 0)},
      {"15-byte data", key, iv, Bytes(15, 0)},
      {"short IV", key, Bytes(8, 2), Bytes(16, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(AES128::cbcEncrypt(c.key, c.iv, c.data).empty());
    EXPECT_TRUE(AES128::cbcDecrypt(c.key, c.iv, c.data).empty());
    // ECB takes no IV, so the short-IV case is valid input there and would give 16 bytes.
    if (c.iv.size() == 16) {
      EXPECT_TRUE(AES128::ecbEncrypt(c.key, c.data).empty());
      EXPECT_TRUE(AES128::ecbDecrypt(c.key, c.data).empty());
    }
  }
}

TEST(AES128Key, PreparedKeyMatchesTheVectors) {
  const auto iv = hex("000102030405060708090a0b0c0d0e0f");
  const auto plain = hex(nistPlain);
  AES128Key key(hex(nistKey));
  AES128Key copy = key;  // a copy prepares its own schedule
  // No padding is added, so the output is as long as the input, and the caller must provide that
  // room.
  Bytes out(plain.size());
  Bytes back(plain.size());
  // The copy encrypts and the original decrypts, so damage to either of them by the copying would
  // show.
  ASSERT_TRUE(copy.cbcEncrypt(iv, plain, out.data()));
  EXPECT_EQ(out, AES128::cbcEncrypt(hex(nistKey), iv, plain));
  ASSERT_TRUE(key.cbcDecrypt(iv, out, back.data()));
  EXPECT_EQ(back, plain);
  ASSERT_TRUE(key.ecbEncrypt(plain, out.data()));
  EXPECT_EQ(out, AES128::ecbEncrypt(hex(nistKey), plain));
  ASSERT_TRUE(key.ecbDecrypt(out, back.data()));
  EXPECT_EQ(back, plain);
}

TEST(AES128Key, InvalidKeyOrDataFails) {
  Bytes out(32);
  AES128Key shortKey(Bytes(15, 1));
  EXPECT_FALSE(shortKey.valid());
  EXPECT_FALSE(shortKey.ecbDecrypt(Bytes(16, 0), out.data()));
  // A default-made key holds no key bytes and must refuse work just as one of the wrong length
  // does.
  AES128Key none;
  EXPECT_FALSE(none.cbcEncrypt(Bytes(16, 0), Bytes(16, 0), out.data()));
  AES128Key key(Bytes(16, 1));
  EXPECT_FALSE(key.cbcEncrypt(Bytes(16, 0), Bytes(17, 0), out.data()));
  EXPECT_FALSE(key.cbcDecrypt(Bytes(8, 0), Bytes(16, 0), out.data()));
  EXPECT_FALSE(key.ecbEncrypt({}, out.data()));
}

}  // namespace
}  // namespace oskavel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Bytes.h"
#include "base/RandomBytes.h"
#include "chair/protocol/AES128Key.h"
#include "chair/protocol/OskavelEvent.h"
#include "chair/protocol/OskavelID.h"
#include "chair/protocol/OskavelKeys.h"

namespace oskavel {

// Turns the chair's byte stream into events: plain, "ecb" and "strong" pose frames,
// identity blocks and text lines. Records may be split across reads anywhere; the
// bytes of one that has not fully arrived wait in the buffer for the next call.
// Not thread-safe: the owner serialises every call.
class OskavelParser {
 public:
  // No keys, empty buffer; "ecb" frames use the build's key (`staticECBKey`).
  OskavelParser();
  // The same with the given "ecb" key (tests and tools that speak for a chair).
  explicit OskavelParser(Bytes ecbKey);

  const std::optional<OskavelKeys>& keys() const { return keys_; }
  // Applies from the next strong frame; the buffer and last strong frame stay.
  void setKeys(std::optional<OskavelKeys> keys);
  const std::optional<Bytes>& k1() const { return k1_; }
  const std::optional<Bytes>& k2() const { return k2_; }
  const Bytes& buf() const { return buf_; }
  // The whole last strong frame whose length field was 16 (a pose), whatever its
  // authentication gave.
  const std::optional<Bytes>& lastStrongFrame() const { return lastStrongFrame_; }

  // Appends the bytes and returns the events of every record completed so far, in
  // the order of their first bytes. Never fails.
  std::vector<OskavelEvent> feed(std::span<const uint8_t> bytes);
  // The same into a list the caller keeps from one call to the next (emptied first),
  // so that a stream of frames allocates nothing.
  void feed(std::span<const uint8_t> bytes, std::vector<OskavelEvent>& events);

  // Forgets the buffer and the last strong frame, as for a new link; keys stay.
  void reset();

  // The fixed key of "ecb" frames: the environment variable OSKAVEL_ECB_KEY when set,
  // else the value given to the build. Empty when neither holds 32 hex digits.
  static Bytes staticECBKey();

  // The seven pose values at offset, offset + 2, ... as degrees (value × 180 / 32767).
  // The caller guarantees 14 bytes from the offset.
  static std::array<double, 7> angles(std::span<const uint8_t> bytes, size_t offset);

  // The first LF at or after `from` and before `from + limit` (and the end).
  static std::optional<size_t> indexOfNewline(std::span<const uint8_t> bytes, size_t from,
                                              size_t limit);

  // Commands to the chair and the key checks (OskavelParserCommands.cpp).

  // Bytes an identity request's chosen bytes must never hold: < > # ? r ! LF.
  static constexpr std::array<uint8_t, 7> commandBytes{0x3C, 0x3E, 0x23, 0x3F, 0x72, 0x21, 0x0A};
  static bool isCommandByte(uint8_t byte);

  // The text as a command frame (strong-frame layout) under the two 16-byte keys,
  // with a fresh random IV on every call; none when the random source fails, and
  // then nothing may be sent.
  static std::optional<Bytes> encodeCommand(std::string_view text, std::span<const uint8_t> k1,
                                            std::span<const uint8_t> k2,
                                            const RandomSource& random = RandomSource::system());
  // "!" LF and 16 random bytes, none of them a command byte; none when the random
  // source fails.
  static std::optional<Bytes> idRequest(const RandomSource& random = RandomSource::system());
  // "!" LF and the given 16 bytes.
  static Bytes idRequest(std::span<const uint8_t> nonce);
  // Whether KEY1 decrypts the first block of the strong frame into a pose.
  static bool verifyKey1(const OskavelKeys& keys, std::span<const uint8_t> frame);
  // Whether KEY2 reproduces the identity block's signature.
  static bool verifyKey2(const OskavelKeys& keys, const OskavelID& id);

 private:
  enum class Step { skip, wait, take };

  Step scanPlain(size_t i, std::vector<OskavelEvent>& events, size_t& taken);
  Step scanDollar(size_t i, std::vector<OskavelEvent>& events, size_t& taken);
  Step scanText(size_t i, std::vector<OskavelEvent>& events, size_t& taken);
  Step scanIdentity(size_t i, std::vector<OskavelEvent>& events, size_t& taken);
  bool decodeECB(size_t i, std::vector<OskavelEvent>& events);
  OskavelEvent decodeStrong(std::span<const uint8_t> frame, size_t plen, size_t clen);

  std::optional<OskavelKeys> keys_;
  std::optional<Bytes> k1_;
  std::optional<Bytes> k2_;
  Bytes buf_;
  std::optional<Bytes> lastStrongFrame_;
  // Prepared once: per-frame cipher set-up would cost more than the decryption.
  AES128Key ecbKey_;
  AES128Key cipherKey_;  // k1
  AES128Key macKey_;     // k2
};

}  // namespace oskavel

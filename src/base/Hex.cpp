/*
 * Turns hex text into bytes and back. Reading first collects digit values and then pairs them, so
 * separators may even split a byte's two digits.
 */
#include "base/Hex.h"

namespace oskavel {

namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::optional<Bytes> Hex::bytes(std::string_view text) {
  std::vector<uint8_t> digits;
  digits.reserve(text.size());
  for (char c : text) {
    if (int value = digitValue(c); value >= 0) {
      digits.push_back(static_cast<uint8_t>(value));
    }
  }
  // Judged on digits alone, not on the text's length: 32 digits with dashes between them pass and
  // give 16 bytes.
  if (digits.size() < 32 || digits.size() % 2 != 0) {
    return std::nullopt;
  }
  Bytes result;
  result.reserve(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    // The first digit is the high half: "3f" gives 3 << 4 | 15 = 63.
    result.push_back(static_cast<uint8_t>(digits[i] << 4 | digits[i + 1]));
  }
  return result;
}

std::string Hex::string(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

}  // namespace oskavel

#include "usage/NetworkSalt.h"

#include <openssl/rand.h>

#include <array>
#include <system_error>

#include "platform/DataFile.h"

namespace oskavel {

namespace {

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0f];
  }
  return text;
}

}  // namespace

std::optional<std::string> NetworkSalt::text() {
  if (text_) {
    return text_;
  }
  std::optional<std::string> stored;
  bool damaged = false;
  try {
    stored = DataFile::read(file_);
    damaged = stored && stored->size() != size;
  } catch (const std::system_error&) {
    damaged = true;  // there, but not readable
  }
  if (stored && !damaged) {
    text_ = hex(*stored);
    return text_;
  }
  if (damaged) {
    DataFile::moveAside(file_);
  }
  text_ = made();
  return text_;
}

std::optional<std::string> NetworkSalt::made() {
  std::array<unsigned char, size> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    return std::nullopt;
  }
  std::string secret(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  try {
    DataFile::writeAtomically(file_, secret, 0600);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return hex(secret);
}

}  // namespace oskavel

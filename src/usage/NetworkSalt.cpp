/*
 * Supplies a random secret that is read from a file once and then kept in memory. When there is no
 * usable file, a new secret is made and stored first.
 */
#include "usage/NetworkSalt.h"

#include <stdexcept>
#include <system_error>

#include "base/Hex.h"
#include "base/RandomBytes.h"
#include "platform/DataFile.h"

namespace oskavel {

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
    text_ = Hex::string(bytesOf(*stored));
    return text_;
  }
  if (damaged) {
    // Moved away before made writes to the same path, which would otherwise replace the old
    // content.
    DataFile::moveAside(file_);
  }
  text_ = made();
  return text_;
}

std::optional<std::string> NetworkSalt::made() {
  Bytes bytes;
  try {
    bytes = RandomBytes::make(size);
  } catch (const std::runtime_error&) {
    return std::nullopt;  // no secure random source
  }
  std::string secret(bytes.begin(), bytes.end());
  // The secret is returned only once it is on disk.
  try {
    DataFile::writeAtomically(file_, secret, 0600);
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return Hex::string(bytes);
}

}  // namespace oskavel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oskavel {

// A transport to the chair: its USB serial device or its Wi-Fi stream. A link is
// used by one thread at a time and has no lock.
class ChairLink {
 public:
  virtual ~ChairLink() = default;

  // What the link is, for status texts: the device path, or "Wi-Fi" and the sender.
  virtual std::string path() const = 0;
  virtual bool isWireless() const = 0;
  // Bytes that arrived within the time-out; an empty vector means nothing yet (try
  // again); no value means the link is gone and must be dropped.
  virtual std::optional<std::vector<uint8_t>> read(int32_t timeoutMs) = 0;
  // The same into a buffer the caller keeps from one read to the next, so that a
  // stream of small reads allocates nothing: false when the link is gone, otherwise
  // `into` holds what arrived (empty: nothing yet).
  virtual bool readInto(int32_t timeoutMs, std::vector<uint8_t>& into) {
    auto bytes = read(timeoutMs);
    if (!bytes) {
      return false;
    }
    into = std::move(*bytes);
    return true;
  }
  // Sends the bytes; failures are not reported.
  virtual void write(const std::vector<uint8_t>& bytes) = 0;
};

}  // namespace oskavel

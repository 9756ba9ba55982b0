#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
  // Sends the bytes; failures are not reported.
  virtual void write(const std::vector<uint8_t>& bytes) = 0;
};

}  // namespace oskavel

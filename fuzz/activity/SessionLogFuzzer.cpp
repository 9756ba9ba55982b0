// A damaged "sessions.json": decoding never crashes, and a log that decodes saves again
// into the same log.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "activity/SessionLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto stored = oskavel::SessionLog::decode(bytes)) {
    auto text = oskavel::SessionLog::encode(*stored);
    if (!text || oskavel::SessionLog::decode(*text) != stored) {
      std::abort();
    }
  }
  return 0;
}

// "usage.json" as read at start-up: any bytes either load or are refused, and what
// loads is written back to the same records.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "usage/UsageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto stored = oskavel::UsageFile::decode(text);
  if (stored) {
    auto again = oskavel::UsageFile::decode(oskavel::UsageFile::encode(*stored));
    if (!again || !(*again == *stored)) {
      std::abort();
    }
  }
  return 0;
}

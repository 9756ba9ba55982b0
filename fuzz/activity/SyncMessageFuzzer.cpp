// A hostile phone message: decoding never crashes, and what decodes encodes again into
// a message that decodes to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "activity/PairedDevice.h"
#include "activity/SyncMessage.h"
#include "activity/SyncWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto message = oskavel::SyncMessage::decode(bytes)) {
    auto text = message->encoded();
    if (!text || oskavel::SyncMessage::decode(*text) != message) {
      std::abort();
    }
  }
  (void)oskavel::SyncWire::decode<std::vector<oskavel::PairedDevice>>(bytes);
  return 0;
}

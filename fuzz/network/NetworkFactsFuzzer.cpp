// Any bytes through every network-facts reader: no crash, no hang, and every address
// that comes out is text the platform itself produced.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/ProcNetworkState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto v4 = oskavel::ProcNetworkState::ipv4DefaultRoute(text);
  auto v6 = oskavel::ProcNetworkState::ipv6DefaultRoute(text);
  auto servers = oskavel::ProcNetworkState::nameServers(text);
  if (v4 && v4->interface.empty()) {
    __builtin_trap();
  }
  if (v6 && v6->interface.empty()) {
    __builtin_trap();
  }
  for (const auto& server : servers) {
    if (server.empty()) {
      __builtin_trap();
    }
  }
  return 0;
}

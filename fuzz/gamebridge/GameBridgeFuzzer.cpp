// What a game or a browser sends the game bridge: command messages and handshake
// origins. Neither may crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/gamebridge/GameCommand.h"
#include "engine/gamebridge/GameOrigin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)oskavel::parseGameCommand(text);
  (void)oskavel::isAllowedGameOrigin(std::string(text));
  return 0;
}

// The fixed key of "ecb" frames is shared with the chair firmware. It is never
// written in the source: the build passes it in (OSKAVEL_ECB_KEY), and the
// environment variable of the same name overrides it at run time.
#include <cstdlib>
#include <string_view>

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"

#ifndef OSKAVEL_ECB_KEY_HEX
#define OSKAVEL_ECB_KEY_HEX ""
#endif

namespace oskavel {

Bytes OskavelParser::staticECBKey() {
  std::string_view text = OSKAVEL_ECB_KEY_HEX;
  if (const char* value = std::getenv("OSKAVEL_ECB_KEY"); value && *value) {
    text = value;
  }
  auto bytes = Hex::bytes(text);
  if (!bytes || bytes->size() != 16) {
    return {};
  }
  return *bytes;
}

}  // namespace oskavel

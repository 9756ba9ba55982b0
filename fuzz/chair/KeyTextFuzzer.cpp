// KeyStore::parse under any text: never a crash; serials of the free-text scan are
// 26 characters in upper case and its keys are 32 or 64 lower-case hex digits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chair/keys/KeyStore.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool isLowerHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = oskavel::KeyStore::parse(text);
  for (const auto& pair : pairs) {
    if (pair.serial) {
      check(oskavel::KeyStore::upper(*pair.serial) == *pair.serial);
    }
  }
  // Text that does not start a JSON value takes the free-text path.
  if (size > 0 && data[0] == '#') {
    for (const auto& pair : pairs) {
      check(!pair.serial || pair.serial->size() == 26);
      for (const auto& key : {pair.keys.key1, pair.keys.key2}) {
        check((key.size() == 32 || key.size() == 64) && isLowerHex(key));
      }
    }
  }
  return 0;
}

// Backend replies and the stored session item are outside input: whatever their bytes,
// decoding them must end in a value or a clean "none", never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "account/AccountKeychain.h"
#include "account/AccountProfile.h"
#include "account/FriendRequest.h"
#include "account/FriendWeek.h"
#include "account/OskavelAccount.h"
#include "base/StrictJson.h"
#include "support/platform/MemoryKeychain.h"

namespace {

template <class T>
void decodeList(const nlohmann::json& value) {
  try {
    (void)value.get<std::vector<T>>();
  } catch (const std::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace oskavel;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Parsed as the transport parses replies.
  if (const auto value = StrictJson::parse(bytes)) {
    (void)OskavelAccount::session(*value, AccountTime(std::chrono::duration<double>(1.8e9)));
    decodeList<AccountProfile>(*value);
    decodeList<FriendWeek>(*value);
    decodeList<FriendRequest>(*value);
  }
  MemoryKeychain keychain;
  keychain.add("ch.oskavel.account", "session", bytes, "", "");
  (void)AccountKeychain(keychain).load();
  return 0;
}

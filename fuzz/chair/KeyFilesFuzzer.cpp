// The key store loading whatever "keys.json", "names.json" and "seen.json" hold:
// never a crash, and the store's invariants hold after loading and after a save.
//
// Input: the three files' contents, separated by NUL bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "chair/keys/KeyStore.h"
#include "platform/DataFile.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

const std::filesystem::path& folder() {
  // Never destroyed, so the exit handler below can still remove the folder.
  static const auto* const path = [] {
    auto* base = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                           ("oskavel-fuzz-keys-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*base);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder(), ignored);
    });
    return base;
  }();
  return *path;
}

void checkInvariants(const oskavel::KeyStore& store) {
  for (const auto& [serial, keys] : store.all()) {
    check(oskavel::KeyStore::upper(serial) == serial);
  }
  for (const auto& serial : store.seen()) {
    check(store.names().contains(serial));
  }
  const auto& all = store.all();
  for (auto a = all.begin(); a != all.end(); ++a) {
    for (auto b = std::next(a); b != all.end(); ++b) {
      check(!oskavel::KeyStore::same(a->second, b->second));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (int k = 0; k < 2; ++k) {
    const size_t end = input.find('\0', start);
    if (end == std::string_view::npos) {
      break;
    }
    parts.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  parts.push_back(input.substr(std::min(start, input.size())));

  std::filesystem::remove_all(folder());
  const char* names[] = {"keys.json", "names.json", "seen.json"};
  for (size_t k = 0; k < parts.size(); ++k) {
    oskavel::DataFile::writeAtomically(folder() / names[k], parts[k], 0600);
  }
  oskavel::KeyStore store(folder());
  checkInvariants(store);
  try {
    store.save({"00112233445566778899aabbccddeeff", "ffeeddccbbaa99887766554433221100"},
               "0A1B2C3D-4E5F6071-8293A4B5", true);
  } catch (const std::exception&) {
    // A failed write is passed on; what matters is that nothing crashed.
  }
  checkInvariants(store);
  return 0;
}

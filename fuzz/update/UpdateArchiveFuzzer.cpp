// Update archives: any bytes are unpacked or refused, never a crash, and nothing is
// ever written outside the folder they are unpacked into.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/update/UpdateArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "oskavel-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    return 0;
  }
  const fs::path root(pattern);
  const fs::path target = root / "target";
  fs::create_directory(target);
  const QByteArray zip(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  oskavel::UpdateArchive::Limits limits;
  limits.maxEntries = 64;
  limits.maxUnpackedBytes = 1 << 20;
  (void)oskavel::UpdateArchive::unpack(zip, target, limits);
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != target) {
      std::abort();  // something left the folder
    }
  }
  fs::remove_all(root);
  return 0;
}

// The data directory, filled on first use from the older "Varnel Chair" folder.
#include <sys/stat.h>

#include <random>
#include <system_error>

#include "chair/keys/KeyStore.h"
#include "platform/Paths.h"

namespace oskavel {

namespace {

// Copies the older folder to a hidden sibling first and renames it into place, so a
// copy cut short never leaves a half-filled data directory behind.
void copyLegacyFolder(const std::filesystem::path& legacy, const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto suffix = std::to_string(std::random_device{}());
  const auto staging =
      target.parent_path() / ("." + target.filename().string() + ".copy-" + suffix);
  fs::copy(legacy, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (!error) {
    // The data directory holds the keys: its owner only.
    ::chmod(staging.c_str(), 0700);
    fs::rename(staging, target, error);
  }
  if (error) {
    fs::remove_all(staging, error);
  }
}

}  // namespace

std::filesystem::path KeyStore::defaultDirectory() {
  const auto directory = Paths::dataDirectory();
  const auto legacy = Paths::legacyDataDirectory();
  std::error_code error;
  if (!std::filesystem::exists(directory, error) && !error &&
      std::filesystem::is_directory(legacy, error)) {
    copyLegacyFolder(legacy, directory);
  }
  return directory;
}

}  // namespace oskavel

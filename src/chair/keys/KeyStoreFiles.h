#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace oskavel {

// The key store's own files: "names.json" (serial → name) and "seen.json" (a sorted
// list of serials). A file that exists but cannot be read or decoded reads as absent
// and is moved aside ("<name>.unreadable-<UTC time>") before anything is written
// over it, so nothing it held is lost.
struct KeyStoreFiles {
  // Serials upper-cased; of two that differ only in case, the first keeps its name.
  // None when the file is missing or damaged (`damaged` tells which).
  static std::optional<std::map<std::string, std::string>> readNames(
      const std::filesystem::path& path, bool* damaged = nullptr);
  static std::optional<std::set<std::string>> readSeen(const std::filesystem::path& path,
                                                       bool* damaged = nullptr);

  // Whole and atomic, indented, in ascending order. Throw std::system_error.
  static void writeNames(const std::filesystem::path& path,
                         const std::map<std::string, std::string>& names);
  static void writeSeen(const std::filesystem::path& path, const std::set<std::string>& seen);
};

}  // namespace oskavel

#pragma once

#include <QByteArray>
#include <cstdint>
#include <filesystem>
#include <string>

namespace oskavel {

// Unpacks an update's zip archive from memory into an empty folder, refusing
// anything that would land outside it: absolute names, ".." pieces, entries through a
// symbolic link, and links that are absolute or climb with "..". File modes keep only
// the owner/group/other read and execute bits the archive gives (plus owner write).
struct UpdateArchive {
  struct Limits {
    uint64_t maxEntries = 100000;
    uint64_t maxUnpackedBytes = 1024ULL * 1024 * 1024;
  };

  // An empty text on success, else what was wrong. On failure the folder may hold
  // part of the archive; the caller removes it.
  static std::string unpack(const QByteArray& zip, const std::filesystem::path& folder,
                            const Limits& limits);
  static std::string unpack(const QByteArray& zip, const std::filesystem::path& folder) {
    return unpack(zip, folder, Limits{});
  }

  // Whether a link target stays below the link's own folder.
  static bool isSafeLinkTarget(const std::string& target);
};

}  // namespace oskavel

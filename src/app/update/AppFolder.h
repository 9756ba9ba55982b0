#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace oskavel {

// The installed application: a self-contained folder holding the binary and a marker
// file, which the updater replaces as a whole (`cmake --install` makes it as
// <prefix>/lib/oskavel). Any other layout, such as a distribution's package, is not
// one the updater touches.
struct AppFolder {
  static constexpr const char* markerName = "oskavel-app.marker";
  static constexpr const char* binaryName = "oskavel";

  // Whether `folder` holds the marker and the binary as regular files.
  static bool isAppFolder(const std::filesystem::path& folder);
  // The application folder the binary at `executable` lives in; none when it lives in
  // no marked folder.
  static std::optional<std::filesystem::path> containing(const std::filesystem::path& executable);
  // The folder of the running binary.
  static std::optional<std::filesystem::path> running();
  // Whether this process may replace `folder`: it can write to the folder that holds
  // it (a swap is a rename there).
  static bool canReplace(const std::filesystem::path& folder);
  // The first application folder below `root` (not `root` itself), in name order and
  // depth first, never following a link; none when there is none.
  static std::optional<std::filesystem::path> find(const std::filesystem::path& root);
};

}  // namespace oskavel

#pragma once

#include <filesystem>
#include <optional>

namespace oskavel {

// Starting the updated binary in place of this process once it has shut down: the
// updater asks for it, and main() ends with execIfRequested() after every object is
// gone (the single-instance socket closed, the logs saved), so the new copy starts as
// the only instance, under the same process id.
struct Relaunch {
  static void request(const std::filesystem::path& binary);
  static std::optional<std::filesystem::path> requested();
  // Replaces the process with the requested binary (no arguments); returns only when
  // none was requested or it could not be started.
  static void execIfRequested();
};

}  // namespace oskavel

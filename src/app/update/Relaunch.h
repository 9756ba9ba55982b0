#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace oskavel {

// Starting the updated binary in place of this process once it has shut down: the
// updater asks for it, and main() ends with execIfRequested() after every object is
// gone (the single-instance socket closed, the logs saved), so the new copy starts as
// the only instance, under the same process id and with the same command line.
// Should the new copy not start, the old one is put back and started instead, and it
// learns why through failureVariable (takeFailure()).
struct Relaunch {
  struct Plan {
    // The installed application folder, now holding the new copy.
    std::filesystem::path folder;
    // The copy it replaced, kept until the new one has started.
    std::filesystem::path previous;
    // The new copy's version, for the note should it not start.
    std::string version;
    // The command line to start it with, without the program.
    std::vector<std::string> arguments;
  };

  // Why the copy that runs now was put back: the version that did not start and the
  // system's reason.
  struct Failure {
    std::string version;
    std::string reason;
  };

  static constexpr const char* failureVariable = "OSKAVEL_UPDATE_FAILED";

  static void request(Plan plan);
  static std::optional<Plan> requested();
  // Replaces the process with the new copy; should that fail, puts the previous copy
  // back and replaces the process with it. Returns true when nothing was requested,
  // false when neither copy could be started (after saying so on standard error).
  static bool execIfRequested();

  // The failure this process was started after, read once: the variable is cleared,
  // so nothing this process starts inherits it.
  static std::optional<Failure> takeFailure();
};

}  // namespace oskavel

#pragma once

#include <QString>
#include <chrono>
#include <filesystem>

namespace oskavel {

// Whether a new copy of the application will start once it is in place: its binary
// is a regular file this user may run, and started with --version it says it is the
// version it was offered as. Blocks for as long as the binary takes, at most the
// time-out; never on the main thread.
struct LaunchCheck {
  // Empty when the binary starts and names `version`; else why it won't do, for the
  // user.
  static QString check(const std::filesystem::path& binary, const QString& version,
                       std::chrono::milliseconds timeout);
};

}  // namespace oskavel

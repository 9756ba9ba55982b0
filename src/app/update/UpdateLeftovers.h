#pragma once

#include <filesystem>

namespace oskavel {

// The private folders an update works in, beside the installed application folder:
// each holds an unpacked release until it is put in place, then the copy it replaced
// until the new one has started. One that an interrupted update left (up to a whole
// unpacked release) is removed at the next start, when no update can be under way.
struct UpdateLeftovers {
  static constexpr const char* stagingPrefix = ".oskavel-update-";

  // Removes every such folder beside `installed` (never following a link); returns
  // how many went.
  static int removeBeside(const std::filesystem::path& installed);
};

}  // namespace oskavel

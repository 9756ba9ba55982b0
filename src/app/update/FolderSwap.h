#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace oskavel {

// Puts a staged folder in the place of an installed one, both in the same parent
// folder, so that at every moment the installed folder holds a whole binary that
// starts, the old or the new one: nothing that stops the process half-way leaves
// nothing to start.
struct FolderSwap {
  enum class Method {
    exchange,  // one atomic exchange of the two names (renameat2)
    // Entry by entry, where the file system cannot exchange: the old entries are
    // kept as hard links beside the staged folder, then each new entry is renamed
    // over its old one (the binary last, so it is always one whole file).
    renames,
  };

  // On success `installed` holds the staged folder's contents and `staged` the old
  // copy, and the text is empty; on failure the installed folder is as it was, the
  // staged one may not be, and the text says why. The exchange falls back to renames
  // where the file system cannot exchange. `afterEachStep`, when given, runs after
  // every change to the installed folder (for tests).
  static std::string swap(const std::filesystem::path& staged,
                          const std::filesystem::path& installed, Method method = Method::exchange,
                          const std::function<void()>& afterEachStep = {});
};

}  // namespace oskavel

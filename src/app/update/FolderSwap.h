#pragma once

#include <filesystem>
#include <string>

namespace oskavel {

// Puts a staged folder in the place of an installed one, both in the same parent
// folder, so the old copy stays whole until the new one is in place.
struct FolderSwap {
  enum class Method {
    exchange,  // one atomic exchange of the two names (renameat2)
    renames,   // the old aside, the new in; the old back when the second step fails
  };

  // On success `installed` holds the staged folder's contents and `staged` the old
  // copy, and the text is empty; on failure both are as they were and the text says
  // why. The exchange falls back to renames where the file system cannot exchange.
  static std::string swap(const std::filesystem::path& staged,
                          const std::filesystem::path& installed, Method method = Method::exchange);
};

}  // namespace oskavel

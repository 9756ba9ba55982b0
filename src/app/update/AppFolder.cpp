/*
 * Recognises an application folder by its marker and binary, and finds one either upwards from an
 * executable or downwards from a root. Both searches rest on the same test, and file system errors
 * read as no match instead of throwing.
 */
#include "app/update/AppFolder.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace oskavel {

namespace {

namespace fs = std::filesystem;

// A link to a regular file does not count, as symlink_status doesn't follow it.
bool isRegular(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// The first application folder among the folders below `folder`, `depth` levels deep.
std::optional<fs::path> findBelow(const fs::path& folder, int depth) {
  std::error_code error;
  std::vector<fs::path> children;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory) {
      children.push_back(it->path());
    }
  }
  // Directory order is unspecified; sorting makes the first match repeatable.
  std::sort(children.begin(), children.end());
  for (const auto& child : children) {
    if (AppFolder::isAppFolder(child)) {
      return child;
    }
    // From a depth of 3, root/a, root/a/b and root/a/b/c are tested, nothing deeper.
    if (depth > 1) {
      if (auto found = findBelow(child, depth - 1)) {
        return found;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

bool AppFolder::isAppFolder(const fs::path& folder) {
  std::error_code error;
  return fs::symlink_status(folder, error).type() == fs::file_type::directory &&
         isRegular(folder / markerName) && isRegular(folder / binaryName);
}

std::optional<fs::path> AppFolder::containing(const fs::path& executable) {
  std::error_code error;
  // Links are resolved first, so a link elsewhere leads to the real folder.
  const fs::path real = fs::canonical(executable, error);
  if (error) {
    return std::nullopt;
  }
  const fs::path folder = real.parent_path();
  if (real.filename() != binaryName || !isAppFolder(folder)) {
    return std::nullopt;
  }
  return folder;
}

std::optional<fs::path> AppFolder::running() {
  return containing("/proc/self/exe");
}

bool AppFolder::canReplace(const fs::path& folder) {
  // A bare relative name has no parent path and is refused.
  const fs::path parent = folder.parent_path();
  return !parent.empty() && ::access(parent.c_str(), W_OK | X_OK) == 0 &&
         ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::optional<fs::path> AppFolder::find(const fs::path& root) {
  // An archive holds the folder at its top or a level or two below.
  return findBelow(root, 3);
}

}  // namespace oskavel

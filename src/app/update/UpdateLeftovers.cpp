/*
 * Deletes the staging folders beside the installed one in two passes, listing them first so that
 * the directory isn't changed while it is being read.
 */
#include "app/update/UpdateLeftovers.h"

#include <string>
#include <system_error>
#include <vector>

namespace oskavel {

int UpdateLeftovers::removeBeside(const std::filesystem::path& installed) {
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(installed.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (name.starts_with(stagingPrefix) &&
        it->symlink_status(typeError).type() == fs::file_type::directory) {
      found.push_back(it->path());
    }
  }
  int removed = 0;
  for (const fs::path& folder : found) {
    std::error_code removeError;
    fs::remove_all(folder, removeError);
    // A folder that can't be removed isn't counted, and the rest are still tried.
    removed += removeError ? 0 : 1;
  }
  return removed;
}

}  // namespace oskavel

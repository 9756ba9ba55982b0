#include "app/update/FolderSwap.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include <vector>

#include "app/update/AppFolder.h"

namespace oskavel {

namespace {

namespace fs = std::filesystem;

std::string errorText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

fs::file_type typeOf(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type();
}

// The entries of a folder by name, the binary last (so it changes after everything
// it may need), never following a link.
std::vector<fs::path> entries(const fs::path& folder, bool binaryLast) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    found.push_back(it->path());
  }
  std::sort(found.begin(), found.end(), [binaryLast](const fs::path& a, const fs::path& b) {
    const bool aLast = binaryLast && a.filename() == AppFolder::binaryName;
    const bool bLast = binaryLast && b.filename() == AppFolder::binaryName;
    return aLast != bLast ? bLast : a.filename() < b.filename();
  });
  return found;
}

// `to` made as a copy of `from` whose files are hard links to the same contents, so
// the old copy stays whole while its names are renamed over.
std::string mirror(const fs::path& from, const fs::path& to) {
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0) {
    return errorText("read " + from.string(), errno);
  }
  if (::mkdir(to.c_str(), info.st_mode & 07777) != 0) {
    return errorText("make " + to.string(), errno);
  }
  for (const fs::path& entry : entries(from, false)) {
    const fs::path target = to / entry.filename();
    std::error_code error;
    switch (typeOf(entry)) {
      case fs::file_type::directory:
        if (std::string failed = mirror(entry, target); !failed.empty()) {
          return failed;
        }
        break;
      case fs::file_type::regular:
        // Where the file system has no hard links, a copy does as well.
        if (::link(entry.c_str(), target.c_str()) != 0 && !fs::copy_file(entry, target, error)) {
          return "keep " + entry.string() + ": " + error.message();
        }
        break;
      case fs::file_type::symlink:
        fs::copy_symlink(entry, target, error);
        if (error) {
          return "keep " + entry.string() + ": " + error.message();
        }
        break;
      default:
        break;  // no sockets or pipes in an application folder
    }
  }
  return {};
}

// The relative names of every entry below `folder`.
void listNames(const fs::path& folder, const fs::path& prefix, std::set<fs::path>& names) {
  for (const fs::path& entry : entries(folder, false)) {
    names.insert(prefix / entry.filename());
    if (typeOf(entry) == fs::file_type::directory) {
      listNames(entry, prefix / entry.filename(), names);
    }
  }
}

// Renames every entry of `from` over its namesake in `to`, into folders that both
// hold; `from` keeps only emptied folders.
std::string moveInto(const fs::path& from, const fs::path& to, bool top,
                     const std::function<void()>& afterEachStep) {
  for (const fs::path& entry : entries(from, top)) {
    const fs::path target = to / entry.filename();
    const fs::file_type type = typeOf(entry);
    const fs::file_type targetType = typeOf(target);
    if (type == fs::file_type::directory && targetType == fs::file_type::directory) {
      if (std::string failed = moveInto(entry, target, false, afterEachStep); !failed.empty()) {
        return failed;
      }
      continue;
    }
    // A rename replaces a file or a link in one step, but never a folder by a file
    // or a file by a folder: such a namesake goes first.
    if (targetType != fs::file_type::not_found &&
        (type == fs::file_type::directory || targetType == fs::file_type::directory)) {
      std::error_code error;
      fs::remove_all(target, error);
      if (error) {
        return "replace " + target.string() + ": " + error.message();
      }
    }
    if (::rename(entry.c_str(), target.c_str()) != 0) {
      return errorText("put " + target.string() + " in place", errno);
    }
    if (afterEachStep) {
      afterEachStep();
    }
  }
  return {};
}

// Removes what of `folder` is not among `names` (relative to `root`).
void prune(const fs::path& root, const fs::path& folder, const std::set<fs::path>& names,
           const std::function<void()>& afterEachStep) {
  for (const fs::path& entry : entries(folder, false)) {
    const fs::path name = entry.lexically_relative(root);
    if (!names.contains(name)) {
      std::error_code error;
      fs::remove_all(entry, error);
      if (afterEachStep) {
        afterEachStep();
      }
    } else if (typeOf(entry) == fs::file_type::directory) {
      prune(root, entry, names, afterEachStep);
    }
  }
}

std::string swapEntryByEntry(const fs::path& staged, const fs::path& installed,
                             const std::function<void()>& afterEachStep) {
  if (typeOf(staged) != fs::file_type::directory) {
    return "put the new copy in place: " + staged.string() + " is not a folder";
  }
  const fs::path kept = staged.string() + ".previous";
  std::error_code ignored;
  fs::remove_all(kept, ignored);
  if (std::string failed = mirror(installed, kept); !failed.empty()) {
    fs::remove_all(kept, ignored);
    return failed;
  }
  std::set<fs::path> fresh;
  listNames(staged, {}, fresh);
  std::set<fs::path> old;
  listNames(kept, {}, old);

  if (std::string failed = moveInto(staged, installed, true, afterEachStep); !failed.empty()) {
    // Back as it was, from the links kept of every old entry.
    moveInto(kept, installed, true, afterEachStep);
    prune(installed, installed, old, afterEachStep);
    fs::remove_all(kept, ignored);
    return failed;
  }
  prune(installed, installed, fresh, afterEachStep);
  // The old copy under the staged name, as after an exchange.
  fs::remove_all(staged, ignored);
  if (::rename(kept.c_str(), staged.c_str()) != 0) {
    fs::remove_all(kept, ignored);
  }
  return {};
}

}  // namespace

std::string FolderSwap::swap(const fs::path& staged, const fs::path& installed, Method method,
                             const std::function<void()>& afterEachStep) {
  if (method == Method::exchange) {
    if (::syscall(SYS_renameat2, AT_FDCWD, staged.c_str(), AT_FDCWD, installed.c_str(),
                  RENAME_EXCHANGE) == 0) {
      if (afterEachStep) {
        afterEachStep();
      }
      return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return errorText("exchange", errno);
    }
  }
  return swapEntryByEntry(staged, installed, afterEachStep);
}

}  // namespace oskavel

#include "app/update/FolderSwap.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace oskavel {

namespace {

std::string errorText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

std::string FolderSwap::swap(const std::filesystem::path& staged,
                             const std::filesystem::path& installed, Method method) {
  if (method == Method::exchange) {
    if (::syscall(SYS_renameat2, AT_FDCWD, staged.c_str(), AT_FDCWD, installed.c_str(),
                  RENAME_EXCHANGE) == 0) {
      return {};
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return errorText("exchange", errno);
    }
  }
  // Without an atomic exchange: the old copy goes to a name beside the staged one.
  const std::filesystem::path aside = staged.string() + ".previous";
  if (::rename(installed.c_str(), aside.c_str()) != 0) {
    return errorText("move the installed copy aside", errno);
  }
  if (::rename(staged.c_str(), installed.c_str()) != 0) {
    const int error = errno;
    if (::rename(aside.c_str(), installed.c_str()) != 0) {
      return errorText("put the new copy in place", error) + "; the installed copy is at " +
             aside.string();
    }
    return errorText("put the new copy in place", error);
  }
  // The old copy under the staged name, as after an exchange; should that fail it
  // stays beside it, in the same staging folder.
  ::rename(aside.c_str(), staged.c_str());
  return {};
}

}  // namespace oskavel

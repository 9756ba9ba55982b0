#include "platform/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <system_error>

#include "base/Hex.h"

namespace oskavel {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// Owns one descriptor and closes it on every way out, exceptions included. A negative value stands
// for a failed open and is not closed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The mark and the suffix length are shared by the writer and isTemporaryName(); after a change to
// either, files left under the old pattern are no longer tidied.
constexpr const char* temporaryMark = ".tmp-";
constexpr size_t suffixLength = 12;

// Lower-case hex digits; only unlikely to clash, never a secret.
std::string randomSuffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  uint64_t value = generator();
  Bytes bytes(suffixLength / 2);
  for (uint8_t& byte : bytes) {
    // Takes the low byte and shifts the next one down; six bytes make the twelve digits.
    byte = static_cast<uint8_t>(value);
    value >>= 8;
  }
  return Hex::string(bytes);
}

// Whether `name` is one of writeAtomically's temporary file names.
bool isTemporaryName(const std::string& name) {
  // The last mark counts, since the target's own name may contain one. In ".a.tmp-0123456789ab" it
  // is at index 2; an index below 2 means no target name stands between the dot and the mark.
  const size_t mark = name.rfind(temporaryMark);
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) {
    return false;
  }
  const std::string suffix = name.substr(mark + std::char_traits<char>::length(temporaryMark));
  return suffix.size() == suffixLength &&
         suffix.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Whether something, of whatever kind, is there under this name (a link is not followed).
bool isEntry(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Flushes the folder's entry for a renamed file. Errors are ignored, as the new file is already in
// place by then.
void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) {
    ::fsync(fd.get());
  }
}

// Refuses what an open gave when it is not a regular file (a device, a FIFO, a folder).
void requireRegularFile(int fd, const std::filesystem::path& path, const char* what) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    fail(what, path);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    fail("not a regular file:", path);
  }
}

// Writes all of `bytes`; false with errno set when a write fails.
bool writeAll(int fd, std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> DataFile::read(const std::filesystem::path& path, size_t limit) {
  // Non-blocking, so a FIFO put in the file's place cannot hold the caller in open().
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    fail("cannot open", path);
  }
  requireRegularFile(fd.get(), path, "cannot read");
  std::string bytes;
  char buffer[65536];
  for (;;) {
    if (bytes.size() > limit) {
      errno = EFBIG;
      fail("too large:", path);
    }
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail("cannot read", path);
    }
    if (n == 0) {
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void DataFile::createDirectories(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which means the current folder and ends the
  // recursion.
  if (folder.empty()) {
    return;
  }
  std::error_code error;
  if (std::filesystem::is_directory(folder, error)) {
    return;
  }
  createDirectories(folder.parent_path());
  // EEXIST is accepted because another process may create the folder after the check above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    fail("cannot create folder", folder);
  }
}

namespace {

// A temporary file in the same folder, created with `mode` from the start, renamed
// over `path`; flushed to the disk first when asked to (then the rename is too).
void replaceFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                 bool flushed) {
  const auto folder = path.parent_path();
  DataFile::createDirectories(folder);
  const auto temporary = folder / ("." + path.filename().string() + temporaryMark + randomSuffix());
  FileDescriptor fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
  if (fd.get() < 0) {
    fail("cannot create", temporary);
  }
  auto abandon = [&](const char* what) {
    int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    fail(what, path);
  };
  // The umask may have narrowed the mode; never widen beyond what was asked.
  if (::fchmod(fd.get(), mode) != 0) {
    abandon("cannot set the mode of");
  }
  if (!writeAll(fd.get(), bytes)) {
    abandon("cannot write");
  }
  if (flushed && ::fsync(fd.get()) != 0) {
    abandon("cannot flush");
  }
  if (::close(fd.release()) != 0) {
    abandon("cannot close");
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    abandon("cannot replace");
  }
  if (flushed) {
    syncFolder(folder);
  }
}

}  // namespace

void DataFile::writeAtomically(const std::filesystem::path& path, std::string_view bytes,
                               mode_t mode) {
  replaceFile(path, bytes, mode, true);
}

void DataFile::placeMarker(const std::filesystem::path& path, mode_t mode) {
  replaceFile(path, {}, mode, false);
}

void DataFile::flush(const std::filesystem::path& path) {
  // Non-blocking and never through a link: whatever took the name meanwhile is not
  // waited for.
  FileDescriptor fd(
      ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
    ::fsync(fd.get());
  }
  syncFolder(path.parent_path());
}

void DataFile::writeInPlace(const std::filesystem::path& path, std::string_view bytes,
                            mode_t mode) {
  constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  bool created = false;
  int opened = ::open(path.c_str(), flags);
  if (opened < 0 && errno == ENOENT) {
    createDirectories(path.parent_path());
    opened = ::open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
    created = opened >= 0;
  }
  FileDescriptor fd(opened);
  if (fd.get() < 0) {
    fail("cannot open", path);
  }
  requireRegularFile(fd.get(), path, "cannot write");
  // Emptied first: a write cut short leaves a first part of the new bytes, never new
  // bytes followed by old ones.
  if ((created && ::fchmod(fd.get(), mode) != 0) || ::ftruncate(fd.get(), 0) != 0) {
    fail("cannot write", path);
  }
  if (!writeAll(fd.get(), bytes)) {
    fail("cannot write", path);
  }
  if (::fsync(fd.get()) != 0) {
    fail("cannot flush", path);
  }
  if (::close(fd.release()) != 0) {
    fail("cannot close", path);
  }
  if (created) {
    syncFolder(path.parent_path());  // the new name must last too
  }
}

int DataFile::tidyFolder(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat() does not follow links, so a symbolic link to a folder is left alone.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return 0;
  }
  // Only the owner's bits are kept: 0755 becomes 0700, and 0550 becomes 0500.
  if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) {
    ::chmod(folder.c_str(), info.st_mode & 0700);
  }
  int removed = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    struct stat file {};
    if (isTemporaryName(name) && ::lstat(entry.path().c_str(), &file) == 0 &&
        S_ISREG(file.st_mode) && ::unlink(entry.path().c_str()) == 0) {
      removed += 1;
    }
  }
  return removed;
}

std::optional<std::filesystem::path> DataFile::moveAside(const std::filesystem::path& path) {
  // The entry itself, not what it points to: a link that loops or leads nowhere is
  // moved like any file that could not be read.
  if (!isEntry(path)) {
    return std::nullopt;
  }
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  auto aside = path;
  aside += std::string(".unreadable-") + stamp;
  // Never overwrite an earlier copy set aside in the same second.
  for (int n = 2; isEntry(aside); ++n) {
    aside = path;
    aside += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) {
    return std::nullopt;
  }
  return aside;
}

std::optional<std::filesystem::path> DataFile::setAside(const std::filesystem::path& path) {
  if (auto aside = moveAside(path)) {
    return aside;
  }
  const int cause = errno != 0 ? errno : EIO;
  if (isEntry(path) || errno != ENOENT) {
    throw std::system_error(cause, std::generic_category(), "cannot move aside " + path.string());
  }
  return std::nullopt;
}

}  // namespace oskavel

/*
 * Unpacks a zip held in memory by walking its entries in order: a name is parsed into folders, a
 * last name and a kind, the folders are opened one by one from the root's descriptor, and the file
 * or link is created relative to the last of them. Working from descriptors with O_NOFOLLOW keeps
 * a link made by an earlier entry from redirecting a later one. One byte budget runs through all
 * files and link targets. The first problem text ends the run, and what was written until then
 * stays.
 */
#include "app/update/UpdateArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace oskavel {

namespace {

// A link's target is gathered in memory, so reading stops once it has passed this many bytes.
constexpr size_t maxLinkTarget = 4096;

struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Empty pieces are kept: "a//b/" gives "a", "", "b" and "". The loop still runs when start equals
// the size, so an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('/', start), text.size());
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string errorText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

enum class Kind { file, directory, link };

struct Entry {
  std::vector<std::string> folders;  // below the target folder
  std::string name;                  // empty for a folder entry
  Kind kind = Kind::file;
  mode_t mode = 0644;
};

// The entry's place, or an error for a name that leaves the folder.
std::string parseEntry(zip_t* archive, zip_uint64_t index, Entry* entry) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  if (!raw || !*raw) {
    return "an entry without a name";
  }
  const std::string name(raw);
  if (name.front() == '/') {
    return "an absolute entry: " + name;
  }
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  zip_file_get_external_attributes(archive, index, 0, &system, &attributes);
  // For entries made on Unix the upper 16 bits are the file mode: 0x81ED0000 gives 0100755, a
  // regular file.
  const auto unixMode = static_cast<mode_t>(attributes >> 16);
  const bool hasUnixMode = system == ZIP_OPSYS_UNIX && unixMode != 0;

  std::vector<std::string> pieces;
  // "./a//b.txt" ends as folder "a" and name "b.txt". A ".." is refused wherever it stands, even
  // in "a/../b", which would stay inside.
  for (const auto& piece : split(name)) {
    if (piece == "..") {
      return "an entry that climbs out: " + name;
    }
    if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
  }
  if (pieces.empty()) {
    return "an entry that names the folder itself: " + name;
  }
  // A folder's whole path goes into `folders` and its name stays empty, so openFolders makes it
  // and unpack has nothing left to write.
  const bool folder = name.back() == '/' || (hasUnixMode && S_ISDIR(unixMode));
  if (folder) {
    entry->kind = Kind::directory;
    entry->folders = pieces;
    entry->mode = 0755;
    return {};
  }
  entry->name = pieces.back();
  pieces.pop_back();
  entry->folders = pieces;
  entry->kind = hasUnixMode && S_ISLNK(unixMode) ? Kind::link : Kind::file;
  // The mask drops every write bit along with setuid, setgid and sticky, then the owner gets read
  // and write back: 04775 becomes 0755.
  entry->mode = hasUnixMode ? ((unixMode & 0555) | 0600) : 0644;
  return {};
}

// Opens (making them as needed) the folders below `root`, never through a link.
std::string openFolders(int root, const std::vector<std::string>& folders, int* out) {
  // A duplicate, so the loop can close each level it leaves without closing the caller's root. On
  // success the caller owns the descriptor in `out`, even when there were no folders to open.
  int current = ::dup(root);
  if (current < 0) {
    return errorText("dup");
  }
  for (const auto& folder : folders) {
    // An existing name is fine, since entries share folders; whether it really is a folder is
    // settled by the openat below, which fails on a file or a link.
    if (::mkdirat(current, folder.c_str(), 0755) != 0 && errno != EEXIST) {
      // The text is made before close, which could overwrite errno.
      const std::string error = errorText("mkdir " + folder);
      ::close(current);
      return error;
    }
    const int next =
        ::openat(current, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(current);
    if (next < 0) {
      return errorText("an entry through something that is not a folder: " + folder);
    }
    current = next;
  }
  *out = current;
  return {};
}

// Reads the entry's bytes, counting them against the budget.
std::string readEntry(zip_t* archive, zip_uint64_t index, uint64_t* budget,
                      const std::function<bool(const char*, size_t)>& sink) {
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(archive, index, 0),
                                                          zip_fclose);
  if (!file) {
    return std::string("unreadable entry: ") + zip_strerror(archive);
  }
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      return std::string("damaged entry: ") + zip_file_strerror(file.get());
    }
    if (got == 0) {
      return {};
    }
    // Counts the bytes that really come out, not the size the archive declares. The test comes
    // before the subtraction, which would wrap around, and before the sink: with 10 bytes left, a
    // chunk of 11 is refused and none of it is written.
    if (static_cast<uint64_t>(got) > *budget) {
      return "the archive unpacks to more than allowed";
    }
    *budget -= static_cast<uint64_t>(got);
    if (!sink(buffer, static_cast<size_t>(got))) {
      return errorText("write");
    }
  }
}

std::string writeFile(zip_t* archive, zip_uint64_t index, int folder, const Entry& entry,
                      uint64_t* budget) {
  // O_EXCL makes a second entry of the same name fail instead of overwriting the first. The file
  // stays private to the owner until its contents are complete.
  Fd out(::openat(folder, entry.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600));
  if (out.fd < 0) {
    return errorText("create " + entry.name);
  }
  auto error = readEntry(archive, index, budget, [&out](const char* data, size_t size) {
    while (size > 0) {
      // write may take fewer bytes than offered, so the rest is offered again; an interrupted call
      // is simply repeated.
      const ssize_t written = ::write(out.fd, data, size);
      if (written < 0) {
        if (errno == EINTR) {
          continue;
        }
        return false;
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  });
  // fchmod sets the mode exactly, where a mode given to openat would be narrowed by the umask.
  if (error.empty() && ::fchmod(out.fd, entry.mode) != 0) {
    error = errorText("chmod " + entry.name);
  }
  return error;
}

std::string writeLink(zip_t* archive, zip_uint64_t index, int folder, const Entry& entry,
                      uint64_t* budget) {
  std::string target;
  auto error = readEntry(archive, index, budget, [&target](const char* data, size_t size) {
    target.append(data, size);
    return target.size() <= maxLinkTarget;
  });
  if (!error.empty()) {
    return error;
  }
  if (!UpdateArchive::isSafeLinkTarget(target)) {
    return "a link that points out of its folder: " + entry.name + " -> " + target;
  }
  if (::symlinkat(target.c_str(), folder, entry.name.c_str()) != 0) {
    return errorText("link " + entry.name);
  }
  return {};
}

}  // namespace

bool UpdateArchive::isSafeLinkTarget(const std::string& target) {
  // A zero byte is refused because symlinkat reads the target as a C string and would stop there,
  // making a link other than the one checked.
  if (target.empty() || target.front() == '/' || target.find('\0') != std::string::npos) {
    return false;
  }
  bool names = false;
  for (const auto& piece : split(target)) {
    if (piece == "..") {
      return false;
    }
    // At least one piece must name something: "sub/lib" passes, while "." and "./" would point at
    // the folder itself and fail.
    names = names || (!piece.empty() && piece != ".");
  }
  return names;
}

std::string UpdateArchive::unpack(const QByteArray& zip, const std::filesystem::path& folder,
                                  const Limits& limits) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller, and libzip reads from it directly, so `zip` has to
  // outlive the archive.
  zip_source_t* source =
      zip_source_buffer_create(zip.constData(), static_cast<zip_uint64_t>(zip.size()), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return "out of memory";
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
      zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error), zip_discard);
  if (!archive) {
    std::string text = std::string("not a zip archive: ") + zip_error_strerror(&error);
    // An opened archive owns its source and frees it; only after a failed open does the source
    // have to be freed here.
    zip_source_free(source);
    zip_error_fini(&error);
    return text;
  }
  zip_error_fini(&error);

  Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root.fd < 0) {
    return errorText("open " + folder.string());
  }
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<uint64_t>(count) > limits.maxEntries) {
    return "the archive has more entries than allowed";
  }
  uint64_t budget = limits.maxUnpackedBytes;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    Entry entry;
    if (auto problem = parseEntry(archive.get(), index, &entry); !problem.empty()) {
      return problem;
    }
    int parent = -1;
    if (auto problem = openFolders(root.fd, entry.folders, &parent); !problem.empty()) {
      return problem;
    }
    // Takes over the descriptor from openFolders, so it is closed at the end of each round, also
    // on an early return.
    Fd parentFd(parent);
    std::string problem;
    switch (entry.kind) {
      case Kind::directory:
        break;  // made by openFolders
      case Kind::file:
        problem = writeFile(archive.get(), index, parentFd.fd, entry, &budget);
        break;
      case Kind::link:
        problem = writeLink(archive.get(), index, parentFd.fd, entry, &budget);
        break;
    }
    if (!problem.empty()) {
      return problem;
    }
  }
  return {};
}

}  // namespace oskavel

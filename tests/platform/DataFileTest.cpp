/*
 * Checks DataFile against a real file system, each test in its own temporary folder. The tests
 * cover atomic and in-place writes, markers, reads, moving files aside and tidying a folder.
 * Besides the contents they compare modes, inode numbers and the number of folder entries, since a
 * forgotten temporary file shows only in that count. Failures are provoked with a file size limit,
 * FIFOs, links and folders, so they do not depend on the user the tests run as.
 */
#include "platform/DataFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <system_error>

#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// The mask drops the file type and keeps the permission, set-id and sticky bits: a regular file
// with st_mode 0100600 gives 0600.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

// Counts direct entries only, hidden ones included, so a left-over temporary file with a leading
// dot is noticed. The iterator itself skips "." and "..".
std::ptrdiff_t entriesIn(const std::filesystem::path& folder) {
  return std::distance(std::filesystem::directory_iterator(folder),
                       std::filesystem::directory_iterator());
}

// While it lives no file of the process may grow beyond `bytes` (RLIMIT_FSIZE): a
// write past that fails with EFBIG, as on a full disk, whoever the process runs as.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit is set, so there is no moment in which a write could raise the
    // signal with its default action.
    previous_ = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse order: the limit goes first, while the signal is still ignored.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }
  // A copy would restore the process-wide settings a second time, perhaps while another limit is
  // in force.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// The folders on the way get 0700 although the file asks for 0600: without the execute bit nobody
// but root could reach a file inside them.
TEST(DataFile, WriteCreatesFoldersAndFileWithExactMode) {
  TempDir dir;
  auto path = dir.path() / "a" / "b" / "keys.json";
  DataFile::writeAtomically(path, "{}", 0600);
  EXPECT_EQ(DataFile::read(path), std::optional<std::string>("{}"));
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.parent_path()), 0700u);
}

TEST(DataFile, RewriteReplacesWholeAndLeavesNoTemporaryFiles) {
  TempDir dir;
  auto path = dir.path() / "sessions.json";
  // Long and 0644 first, short and 0600 second: a remaining tail of the 10000 bytes or a mode
  // carried over from the old file would show.
  DataFile::writeAtomically(path, std::string(10000, 'x'), 0644);
  DataFile::writeAtomically(path, "short", 0600);
  EXPECT_EQ(DataFile::read(path), std::optional<std::string>("short"));
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(entriesIn(dir.path()), 1);
}

TEST(DataFile, AWriteInPlaceReplacesTheBytesOfTheFileItself) {
  TempDir dir;
  auto path = dir.path() / "new" / "sessions.journal";
  DataFile::writeInPlace(path, std::string(10000, 'x'), 0600);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(modeOf(path.parent_path()), 0700u);
  // Taken between the two writes; the inode number stays equal only if the second write reuses the
  // file, and a rename would bring in another inode.
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  DataFile::writeInPlace(path, "short", 0600);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(DataFile::read(path), std::optional<std::string>("short")) << "nothing old is left";
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one renamed over it";
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(entriesIn(path.parent_path()), 1);
}

// Opening a FIFO for writing normally blocks until a reader comes, and following the link would
// overwrite its target. The call must throw in both cases, and target must still read "kept".
TEST(DataFile, AWriteInPlaceRefusesAnythingButARegularFile) {
  TempDir dir;
  const auto fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto target = dir.path() / "target";
  DataFile::writeAtomically(target, "kept", 0600);
  const auto link = dir.path() / "link";
  std::filesystem::create_symlink(target, link);
  std::filesystem::create_directories(dir.path() / "folder");
  for (const auto& path : {fifo, link, dir.path() / "folder"}) {
    SCOPED_TRACE(path.filename().string());
    EXPECT_THROW(DataFile::writeInPlace(path, "new", 0600), std::system_error);
  }
  EXPECT_EQ(DataFile::read(target), std::optional<std::string>("kept"));
}

TEST(DataFile, AMarkerTakesTheNameOfWhateverFileOrLinkWasThere) {
  TempDir dir;
  const auto target = dir.path() / "elsewhere";
  DataFile::writeAtomically(target, "kept", 0644);
  for (bool link : {false, true}) {
    const auto marker = dir.path() / "running";
    if (link) {
      // The first round leaves a regular file under this name, and create_symlink fails when the
      // name is taken.
      std::filesystem::remove(marker);
      std::filesystem::create_symlink(target, marker);
    } else {
      DataFile::writeAtomically(marker, "old", 0644);
    }
    DataFile::placeMarker(marker, 0600);
    EXPECT_FALSE(std::filesystem::is_symlink(marker)) << link;
    EXPECT_EQ(DataFile::read(marker), std::optional<std::string>("")) << link;
    EXPECT_EQ(modeOf(marker), 0600u) << link;
    EXPECT_EQ(DataFile::read(target), std::optional<std::string>("kept")) << link;
    // The two entries are the link's target and the marker.
    EXPECT_EQ(entriesIn(dir.path()), 2) << "no temporary file left";
    DataFile::flush(marker);
    EXPECT_EQ(DataFile::read(marker), std::optional<std::string>("")) << link;
  }
}

// Opening a FIFO for reading normally blocks until a writer comes, so a flush that waited would
// hang here. A missing file is neither an error nor created.
TEST(DataFile, AFlushWaitsForNoFifoAndLetsAMissingFileBe) {
  TempDir dir;
  const auto fifo = dir.path() / "running";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  DataFile::flush(fifo);  // returns: nobody writes to it
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  DataFile::flush(dir.path() / "gone");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

// The two outcomes let a caller tell "nothing saved yet" from "saved but not readable", which must
// not be treated as empty.
TEST(DataFile, ReadOfMissingFileIsNoneAndUnreadableThrows) {
  TempDir dir;
  EXPECT_EQ(DataFile::read(dir.path() / "missing"), std::nullopt);
  EXPECT_THROW(DataFile::read(dir.path()), std::system_error);  // a folder cannot be read
}

TEST(DataFile, FailedWriteKeepsOldFile) {
  TempDir dir;
  auto path = dir.path() / "usage.json";
  DataFile::writeAtomically(path, "old", 0600);
  bool failed = false;
  {
    // The disk fills up part way through the new contents. (Nothing is reported
    // inside: the test's own output may be a file too.)
    FileSizeLimit full(16);
    try {
      // With at most 16 of the 4096 bytes allowed the write cannot complete, so the old file has
      // to stay under its name until the new contents are whole.
      DataFile::writeAtomically(path, std::string(4096, 'n'), 0600);
    } catch (const std::system_error&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(DataFile::read(path), std::optional<std::string>("old"));
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_EQ(entriesIn(dir.path()), 1) << "no temporary file is left behind";
}

TEST(DataFile, AFolderInTheWayFailsTheWriteAndLeavesItAsItWas) {
  TempDir dir;
  // A folder where the file should go makes the rename fail.
  auto blocked = dir.path() / "blocked";
  // The inner folder shows afterwards that the blocked folder was neither emptied nor replaced.
  std::filesystem::create_directories(blocked / "inner");
  EXPECT_THROW(DataFile::writeAtomically(blocked, "new", 0600), std::system_error);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inner"));
  EXPECT_EQ(entriesIn(dir.path()), 1) << "no temporary file is left behind";
}

TEST(DataFile, MoveAsideKeepsBytesAndModeUnderNewName) {
  TempDir dir;
  auto path = dir.path() / "keys.json";
  DataFile::writeAtomically(path, "not json", 0600);
  auto aside = DataFile::moveAside(path);
  ASSERT_TRUE(aside.has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(aside->filename().string().find("keys.json.unreadable-"), std::string::npos);
  EXPECT_EQ(DataFile::read(*aside), std::optional<std::string>("not json"));
  EXPECT_EQ(modeOf(*aside), 0600u);

  // The same name is moved aside again straight away, so the second move must find a name that is
  // still free. The third call finds no file and gives nullopt.
  DataFile::writeAtomically(path, "again", 0600);
  auto second = DataFile::moveAside(path);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, *aside);
  EXPECT_EQ(DataFile::moveAside(path), std::nullopt);
}

TEST(DataFile, SetAsideMovesAFileThatIsThereAndLetsAMissingOneBe) {
  TempDir dir;
  const auto path = dir.path() / "sessions.json";
  // Called before the file exists: nothing to move is an ordinary result, not an error.
  EXPECT_EQ(DataFile::setAside(path), std::nullopt);
  DataFile::writeAtomically(path, "{not json", 0600);
  const auto aside = DataFile::setAside(path);
  ASSERT_TRUE(aside.has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(DataFile::read(*aside), std::optional<std::string>("{not json"));
}

// Only regular files are data files: anything else put in a file's place is refused at
// once, never read without end and never waited on.
TEST(DataFile, ReadRefusesWhatIsNotARegularFileOfSaneSize) {
  TempDir dir;
  const auto fifo = dir.path() / "fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto device = dir.path() / "zero.json";
  // A read follows links and judges what they lead to: this one ends at a device without end and
  // is refused, while linked.json below ends at a regular file and is read.
  std::filesystem::create_symlink("/dev/zero", device);
  const auto folder = dir.path() / "folder.json";
  std::filesystem::create_directory(folder);
  const auto big = dir.path() / "big.json";
  // One byte more than the limit of 4096 used below. The limit is inclusive: 4097 bytes are
  // refused at 4096 and read at 4097.
  DataFile::writeAtomically(big, std::string(4097, 'x'));
  const auto linked = dir.path() / "linked.json";
  std::filesystem::create_symlink(big, linked);

  for (const auto& path : {fifo, device, folder}) {
    EXPECT_THROW(DataFile::read(path), std::system_error) << path;
  }
  EXPECT_THROW(DataFile::read(big, 4096), std::system_error);
  EXPECT_EQ(DataFile::read(big, 4097)->size(), 4097u);
  EXPECT_EQ(DataFile::read(linked, 4097)->size(), 4097u) << "a link to a regular file reads";
}

TEST(DataFile, TidyingNarrowsTheFolderAndRemovesOnlyLeftOverTemporaryFiles) {
  TempDir dir;
  const auto folder = dir.path() / "Oskavel";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0755);
  const char* leftOver[] = {".sessions.json.tmp-0123456789ab", ".usage.json.tmp-ffffffffffff"};
  // Left-over names have a leading dot and twelve lowercase hex digits after ".tmp-". These names
  // each miss something: no ".tmp-" part at all, only four digits, no leading dot, or a Z among
  // the digits.
  const char* kept[] = {"sessions.json", ".sessions.json.tmp-0123",
                        "sessions.json.tmp-0123456789ab", ".notes.tmp-0123456789aZ",
                        "sessions.json.unreadable-20260101T000000Z"};
  for (const char* name : leftOver) {
    DataFile::writeAtomically(folder / name, "half a save");
  }
  for (const char* name : kept) {
    DataFile::writeAtomically(folder / name, "keep");
  }
  // A folder stays even when its name fits the pattern, and it is not counted: the result is 2,
  // for the two files.
  std::filesystem::create_directory(folder / ".folder.tmp-0123456789ab");

  EXPECT_EQ(DataFile::tidyFolder(folder), 2);
  EXPECT_EQ(modeOf(folder), 0700u);
  for (const char* name : leftOver) {
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
  }
  for (const char* name : kept) {
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / ".folder.tmp-0123456789ab"));
  EXPECT_EQ(DataFile::tidyFolder(dir.path() / "missing"), 0);
}

}  // namespace
}  // namespace oskavel

/*
 * Exercises, on real folders in temporary directories, the file work around an update: recognising
 * an application folder by its marker, finding one below a folder, judging whether it can be
 * replaced, swapping it with a staged copy and removing staging folders left beside it.
 * installFakeApp lays out a small application of a given version, and folderContents takes a
 * snapshot to compare before and after. The swap cases run once for each method, and one more case
 * watches the renames method from inside through a callback.
 */
#include "app/update/AppFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/update/FolderSwap.h"
#include "app/update/UpdateLeftovers.h"
#include "support/common/InChild.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

TEST(AppFolder, IsKnownByItsMarker) {
  TempDir dir;
  const fs::path app = dir.path() / "lib" / "oskavel";
  installFakeApp(app, "1.0");
  fs::create_directories(dir.path() / "bin");
  // The target is relative to the link's own folder, so it resolves as bin/../lib/oskavel/oskavel
  // wherever the temporary directory lies.
  fs::create_symlink("../lib/oskavel/oskavel", dir.path() / "bin" / "oskavel");

  EXPECT_EQ(AppFolder::containing(app / "oskavel"), app);
  // Started through the link on the PATH, it is the same folder.
  EXPECT_EQ(AppFolder::containing(dir.path() / "bin" / "oskavel"), app);

  // Only the marker goes; the program and the rest of the folder stay, so the changed answer can
  // come from nothing else.
  fs::remove(app / AppFolder::markerName);
  EXPECT_FALSE(AppFolder::containing(app / "oskavel"));
  // A marker that is a link does not count.
  fs::create_symlink("/etc/hostname", app / AppFolder::markerName);
  EXPECT_FALSE(AppFolder::isAppFolder(app));
}

TEST(AppFolder, FindTakesTheFirstMarkedFolderInNameOrder) {
  TempDir dir;
  // b is made before a and its application lies less deep, so neither creation order nor depth
  // gives the expected result, only the order of names.
  installFakeApp(dir.path() / "b" / "oskavel", "2");
  installFakeApp(dir.path() / "a" / "deep" / "oskavel", "1");
  fs::create_directories(dir.path() / "0-link-target");
  installFakeApp(dir.path() / "0-link-target" / "oskavel", "0");
  fs::create_directory_symlink("0-link-target", dir.path() / "00");
  // With its target gone, 00 is a dangling link. It sorts before a, so a search in name order
  // meets it first and has to pass over it instead of failing.
  fs::remove_all(dir.path() / "0-link-target");
  EXPECT_EQ(AppFolder::find(dir.path()), dir.path() / "a" / "deep" / "oskavel");

  TempDir empty;
  EXPECT_FALSE(AppFolder::find(empty.path()));
  // The folder searched is never itself the answer.
  installFakeApp(empty.path(), "3");
  EXPECT_FALSE(AppFolder::find(empty.path()));
}

// Whether a user without rights to `folder`'s parent may replace it; run in a child
// that gives up root, since root may write anywhere.
bool canReplaceAsNobody(const fs::path& folder) {
  // The child answers by exit status: 0 replaceable, 1 not, 2 when root could not be given up,
  // which also reads as false here. The group goes first, because without root the process may no
  // longer change it. _exit ends the child without running the exit handlers it inherited from the
  // test program.
  return inChild([&] {
           if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
             ::_exit(2);
           }
           ::_exit(AppFolder::canReplace(folder) ? 0 : 1);
         }) == 0;
}

TEST(AppFolder, CanBeReplacedOnlyWhereItsParentIsWritable) {
  TempDir dir;
  // When the tests run as root, the child becomes another user and needs search permission here;
  // without it every lookup below would fail, whatever the mode of lib.
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path lib = dir.path() / "lib";
  const fs::path app = lib / "oskavel";
  installFakeApp(app, "1.0");
  // The application folder itself stays open to everyone, so only the mode of lib decides: 0777
  // gives true, 0555 gives false.
  fs::permissions(app, fs::perms(0777));
  fs::permissions(lib, fs::perms(0777));
  EXPECT_TRUE(canReplaceAsNobody(app));
  fs::permissions(lib, fs::perms(0555));
  EXPECT_FALSE(canReplaceAsNobody(app));
  // Entries can be deleted from lib only while it is writable, so a run without root needs this
  // before the tree can be cleaned up.
  fs::permissions(lib, fs::perms(0755));
}

class FolderSwapTest : public ::testing::TestWithParam<FolderSwap::Method> {};

TEST_P(FolderSwapTest, PutsTheNewCopyInPlaceAndKeepsTheOldBeside) {
  TempDir dir;
  const fs::path installed = dir.path() / "oskavel";
  const fs::path staged = dir.path() / ".staging" / "oskavel";
  installFakeApp(installed, "1.0");
  installFakeApp(staged, "2.0");
  // Both snapshots have to come before the swap, since afterwards each path holds the other copy.
  const auto before = folderContents(installed);
  const auto fresh = folderContents(staged);

  ASSERT_EQ(FolderSwap::swap(staged, installed, GetParam()), "");
  EXPECT_EQ(folderContents(installed), fresh);
  EXPECT_EQ(folderContents(staged), before);
}

TEST_P(FolderSwapTest, LeavesTheInstalledCopyWhenTheNewOneCannotMoveIn) {
  TempDir dir;
  const fs::path installed = dir.path() / "oskavel";
  installFakeApp(installed, "1.0");
  const auto before = folderContents(installed);
  // The staging folder exists and only the copy inside it is missing. At the end it must still be
  // empty, so the installed copy was not left there halfway.
  fs::create_directories(dir.path() / ".staging");

  EXPECT_NE(FolderSwap::swap(dir.path() / ".staging" / "gone", installed, GetParam()), "");
  EXPECT_EQ(folderContents(installed), before);
  EXPECT_TRUE(fs::is_empty(dir.path() / ".staging"));
}

TEST(FolderSwap, EntryByEntryEveryStepLeavesAWholeProgramThatStarts) {
  TempDir dir;
  const fs::path installed = dir.path() / "oskavel";
  const fs::path staged = dir.path() / ".staging" / "oskavel";
  installFakeApp(installed, "1.0");
  installFakeApp(staged, "2.0");
  // What only one of them has: a file each, and a folder whose contents differ.
  std::ofstream(installed / "old-only") << "old\n";
  fs::create_directories(installed / "share" / "gone");
  std::ofstream(installed / "share" / "a") << "a1\n";
  std::ofstream(staged / "new-only") << "new\n";
  fs::create_directories(staged / "share" / "added");
  std::ofstream(staged / "share" / "a") << "a2\n";
  const auto before = folderContents(installed);
  const auto fresh = folderContents(staged);
  const std::string oldProgram = fakeProgram("1.0");
  const std::string newProgram = fakeProgram("2.0");

  int steps = 0;
  bool sawNew = false;
  // Handed to swap, which calls it as it goes. A fatal assertion in a lambda leaves just the
  // lambda, so the swap carries on and the step number tells which state was wrong.
  const auto check = [&] {
    ++steps;
    // Whatever stops the process here leaves an application folder that starts.
    ASSERT_TRUE(AppFolder::isAppFolder(installed)) << "step " << steps;
    ASSERT_EQ(::access((installed / "oskavel").c_str(), X_OK), 0) << "step " << steps;
    const std::string program = readFile(installed / "oskavel");
    ASSERT_TRUE(program == oldProgram || program == newProgram) << "step " << steps;
    // The program changes last: nothing after it may still be old.
    ASSERT_FALSE(sawNew && program == oldProgram) << "step " << steps;
    // Once set it stays set: old, old, new, new passes, while old, new, old fails at the third
    // step.
    sawNew = sawNew || program == newProgram;
  };
  ASSERT_EQ(FolderSwap::swap(staged, installed, FolderSwap::Method::renames, check), "");
  // Without this, a swap that never called the callback would pass all its assertions unseen.
  EXPECT_GT(steps, 3);
  EXPECT_EQ(folderContents(installed), fresh);
  EXPECT_EQ(folderContents(staged), before);
}

TEST(UpdateLeftovers, EveryStagingFolderBesideTheInstallGoesAndNothingElse) {
  TempDir dir;
  const fs::path lib = dir.path() / "lib";
  const fs::path app = lib / "oskavel";
  installFakeApp(app, "1.0");
  installFakeApp(lib / ".oskavel-update-a1b2c3" / "oskavel", "2.0");
  installFakeApp(lib / ".oskavel-update-d4e5f6" / "oskavel.previous", "0.9");
  fs::create_directories(dir.path() / "elsewhere");
  std::ofstream(dir.path() / "elsewhere" / "keep") << "keep\n";
  fs::create_directory_symlink(dir.path() / "elsewhere", lib / ".oskavel-update-link");
  std::ofstream(lib / ".oskavel-update-file") << "not a folder\n";
  fs::create_directories(lib / "other");
  const auto installed = folderContents(app);

  // Four entries carry the staging prefix, but only the two real folders count, so the result is
  // 2. The link and the plain file stay, and the second call below therefore returns 0 although
  // their names still match.
  EXPECT_EQ(UpdateLeftovers::removeBeside(app), 2);
  EXPECT_FALSE(fs::exists(lib / ".oskavel-update-a1b2c3"));
  EXPECT_FALSE(fs::exists(lib / ".oskavel-update-d4e5f6"));
  EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "keep")) << "a link is not followed";
  EXPECT_TRUE(fs::exists(lib / ".oskavel-update-file"));
  EXPECT_TRUE(fs::exists(lib / "other"));
  EXPECT_EQ(folderContents(app), installed);
  EXPECT_EQ(UpdateLeftovers::removeBeside(app), 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, FolderSwapTest,
                         ::testing::Values(FolderSwap::Method::exchange,
                                           FolderSwap::Method::renames),
                         [](const auto& param) {
                           // Names each run after its method, so a failure reads .../renames
                           // instead of .../1.
                           return param.param == FolderSwap::Method::exchange ? "exchange"
                                                                              : "renames";
                         });

}  // namespace
}  // namespace oskavel

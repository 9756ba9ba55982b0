// Starting the updated copy in place of the process, and the old copy again when the
// new one cannot start.
#include "app/update/Relaunch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "app/update/FolderSwap.h"
#include "support/common/InChild.h"
#include "support/common/ReadFile.h"
#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"
#include "support/update/UpdateKit.h"

namespace oskavel {
namespace {

namespace fs = std::filesystem;

TEST(Relaunch, ReplacesTheProcessWithTheNewCopyAndItsCommandLine) {
  TempDir dir;
  installFakeApp(dir.path() / "oskavel", "3.0");
  const fs::path launched = dir.path() / "launched";
  ScopedEnv marker("OSKAVEL_TEST_LAUNCHED", launched.string());
  const int status = inChild([&] {
    if (!Relaunch::execIfRequested()) {  // nothing asked for: returns true
      ::_exit(4);
    }
    Relaunch::request(
        {dir.path() / "oskavel", dir.path() / "old", "3.0", {"--demo", "-platform", "offscreen"}});
    Relaunch::execIfRequested();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(launched), "3.0 --demo -platform offscreen\n");
}

TEST(Relaunch, ANewCopyThatCannotStartIsSwappedBackAndTheOldOneStartsKnowingWhy) {
  TempDir dir;
  const fs::path installed = dir.path() / "lib" / "oskavel";
  const fs::path staged = dir.path() / "lib" / ".oskavel-update-test" / "oskavel";
  installFakeApp(installed, "1.0");
  installFakeApp(staged, "2.0");
  // A release whose program lost its executable mode, already swapped in.
  fs::permissions(staged / "oskavel", fs::perms(0644));
  ASSERT_EQ(FolderSwap::swap(staged, installed), "");
  const fs::path launched = dir.path() / "launched";
  ScopedEnv marker("OSKAVEL_TEST_LAUNCHED", launched.string());

  const int status = inChild([&] {
    Relaunch::request({installed, staged, "2.0", {"--demo"}});
    Relaunch::execIfRequested();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(launched), "1.0 --demo\nfailed: 2.0\nPermission denied\n");
  EXPECT_EQ(readFile(installed / "VERSION"), "1.0\n");
  EXPECT_EQ(readFile(staged / "VERSION"), "2.0\n") << "left for the next start to remove";

  // Without a copy to put back, the process says so and ends with a failure.
  fs::remove_all(staged);
  fs::permissions(installed / "oskavel", fs::perms(0644));
  const int stranded = inChild([&] {
    Relaunch::request({installed, staged, "2.0", {}});
    ::_exit(Relaunch::execIfRequested() ? 0 : 5);
  });
  EXPECT_EQ(stranded, 5);
}

TEST(Relaunch, TheFailureIsReadOnceAndNotPassedOn) {
  ScopedEnv failure(Relaunch::failureVariable, "2.0\nPermission denied");
  const auto taken = Relaunch::takeFailure();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->version, "2.0");
  EXPECT_EQ(taken->reason, "Permission denied");
  EXPECT_EQ(std::getenv(Relaunch::failureVariable), nullptr);
  EXPECT_FALSE(Relaunch::takeFailure());
}

}  // namespace
}  // namespace oskavel

/*
 * Checks a folder watch that offers a descriptor to poll and a list of changed paths to collect. A
 * change makes the descriptor readable, and takeChanges() returns the paths and clears that state,
 * so the two are used in turn.
 */
#include "chair/link/SerialDeviceWatch.h"

#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// The zero timeout makes this a check of the present state: a change has to be visible as soon as
// the call that made it returns.
bool pollsReadable(const SerialDeviceWatch& watch) {
  pollfd p{watch.fd(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(SerialDeviceWatch, TellsEachNodeThatIsCreatedMovedInOrGivenNewAttributes) {
  TempDir dev;
  TempDir elsewhere;
  // Exists before the watch starts and so must not be reported until its mode changes.
  std::ofstream(dev.path() / "ttyACM0");
  std::ofstream(elsewhere.path() / "ttyACM1");
  SerialDeviceWatch watch(dev.path());
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(pollsReadable(watch));
  EXPECT_TRUE(watch.takeChanges().empty());

  struct Case {
    const char* what;
    // The rename needs both temporary folders on one file system, and a symlink is reported under
    // its own path, not its target's.
    std::function<void()> change;
    std::string path;
  } cases[] = {
      {"created", [&] { std::ofstream(dev.path() / "ttyACM2"); }, "ttyACM2"},
      {"moved in",
       [&] { std::filesystem::rename(elsewhere.path() / "ttyACM1", dev.path() / "ttyACM1"); },
       "ttyACM1"},
      // As udev does once the kernel has made the node: its group and mode.
      {"given a mode", [&] { ::chmod((dev.path() / "ttyACM0").c_str(), 0660); }, "ttyACM0"},
      {"linked", [&] { std::filesystem::create_symlink("/dev/null", dev.path() / "chair"); },
       "chair"},
  };
  // The cases share one watch, so a path left over from one would show up in the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(pollsReadable(watch));
    EXPECT_EQ(watch.takeChanges(), std::vector<std::string>{(dev.path() / c.path).string()});
    EXPECT_FALSE(pollsReadable(watch));
  }
}

// Creation and chmod of ttyACM0 merge into one entry, and paths keep the order of their first
// change.
TEST(SerialDeviceWatch, ManyChangesToOneNodeAreToldOnceAndRemovalsNotAtAll) {
  TempDir dev;
  SerialDeviceWatch watch(dev.path());
  std::ofstream(dev.path() / "ttyACM0");
  ::chmod((dev.path() / "ttyACM0").c_str(), 0600);
  std::ofstream(dev.path() / "ttyACM1");
  EXPECT_EQ(watch.takeChanges(), (std::vector<std::string>{(dev.path() / "ttyACM0").string(),
                                                           (dev.path() / "ttyACM1").string()}));
  std::filesystem::remove(dev.path() / "ttyACM0");
  EXPECT_TRUE(watch.takeChanges().empty());
}

TEST(SerialDeviceWatch, AMissingFolderIsWatchedForNothing) {
  TempDir dev;
  for (const auto& folder : {dev.path() / "missing", std::filesystem::path()}) {
    SerialDeviceWatch watch(folder);
    // poll() ignores a negative descriptor, so a caller can pass -1 along without a special case.
    EXPECT_EQ(watch.fd(), -1);
    EXPECT_TRUE(watch.takeChanges().empty());
  }
}

}  // namespace
}  // namespace oskavel

/*
 * Checks the rectangle that drmDisplayBounds works out from a folder of display connectors. Each
 * test writes status and modes files into a temporary folder laid out like the kernel's and passes
 * that folder in, so no real monitor matters.
 */
#include "platform/linux/DrmDisplays.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/common/TempDir.h"

namespace oskavel {
namespace {

void connector(const TempDir& dir, const std::string& name, const std::string& status,
               const std::string& modes) {
  auto folder = dir.path() / name;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "status") << status << "\n";
  std::ofstream(folder / "modes") << modes;
}

TEST(DrmDisplaysTest, ConnectedMonitorsLieSideBySideAtTheirPreferredModes) {
  TempDir dir;
  connector(dir, "card0-HDMI-A-1", "connected", "1920x1080\n1280x720\n");
  connector(dir, "card0-DP-1", "connected", "1280x1440\n");
  connector(dir, "card0-DP-2", "disconnected", "");
  connector(dir, "card0-eDP-1", "connected", "garbage\n");
  // The first mode of each monitor counts: 1920 + 1280 = 3200 wide and 1440, the taller one, high.
  // The last two numbers are inclusive edges, hence 3199 and 1439. The connector with an
  // unreadable mode adds nothing.
  EXPECT_EQ(drmDisplayBounds(dir.path()), (DisplayBounds{0, 0, 3199, 1439}));
}

TEST(DrmDisplaysTest, NoConnectedModeOrNoFolderGivesNothing) {
  TempDir dir;
  connector(dir, "card0-DP-1", "disconnected", "1920x1080\n");
  connector(dir, "card0-DP-2", "connected", "");
  EXPECT_FALSE(drmDisplayBounds(dir.path()));
  EXPECT_FALSE(drmDisplayBounds(dir.path() / "missing"));
}

}  // namespace
}  // namespace oskavel

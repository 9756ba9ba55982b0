/*
 * Checks which serial port paths are offered for connecting. An override, given directly or
 * through VARNEL_PORT, replaces the search completely; otherwise a folder is scanned for names
 * starting with ttyACM.
 */
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chair/link/SerialPort.h"
#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

// The existing ttyACM0 must not appear: an empty override still counts as one and is passed on as
// it is.
TEST(SerialCandidates, AnOverrideIsTheOnlyCandidateEvenWhenEmpty) {
  TempDir dev;
  std::ofstream(dev.path() / "ttyACM0");
  EXPECT_EQ(SerialPort::candidates(std::string(), dev.path()), std::vector<std::string>{""});
  EXPECT_EQ(SerialPort::candidates(std::string("/tmp/chair"), dev.path()),
            std::vector<std::string>{"/tmp/chair"});
}

TEST(SerialCandidates, ChairBoardsInPlainTextOrder) {
  TempDir dev;
  // Plain files suffice, as selection goes by name. "ttyACM10" sorts before "ttyACM1101" because
  // '0' precedes '1' at the second digit.
  for (const char* name : {"ttyACM2101", "ttyS0", "ttyACM1101", "ttyACM10", "ttyUSB0", "acm"}) {
    std::ofstream(dev.path() / name);
  }
  std::string folder = dev.path().string();
  EXPECT_EQ(SerialPort::candidates(std::nullopt, dev.path()),
            (std::vector<std::string>{folder + "/ttyACM10", folder + "/ttyACM1101",
                                      folder + "/ttyACM2101"}));
}

TEST(SerialCandidates, AFolderThatCannotBeListedGivesNone) {
  TempDir dev;
  EXPECT_TRUE(SerialPort::candidates(std::nullopt, dev.path() / "missing").empty());
  EXPECT_TRUE(SerialPort::candidates(std::nullopt, dev.path()).empty());
}

TEST(SerialCandidates, TheEnvironmentNamesTheOnlyPort) {
  ScopedEnv port("VARNEL_PORT", "/dev/null-chair");
  auto fromEnvironment = SerialPort::candidates();
  port.set("");
  auto empty = SerialPort::candidates();
  port.set(std::nullopt);
  EXPECT_EQ(fromEnvironment, std::vector<std::string>{"/dev/null-chair"});
  EXPECT_EQ(empty, std::vector<std::string>{""});
  // Scans the real /dev, which may hold no such port, so only the form of the paths is checked.
  for (const auto& path : SerialPort::candidates()) {
    EXPECT_TRUE(path.starts_with("/dev/ttyACM")) << path;
  }
}

}  // namespace
}  // namespace oskavel

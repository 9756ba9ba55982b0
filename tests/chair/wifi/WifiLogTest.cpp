/*
 * Checks the Wi-Fi log from single lines to files: start() sets the zero of the clock, add()
 * stamps and masks each line, finish() returns the text to save, transcript() gives the text to
 * show, and write() puts a text on disk. Times and dates are passed in, so the expected texts are
 * exact.
 */
#include "chair/wifi/WifiLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

const std::time_t march14 = 1741944413;  // 2025-03-14 09:26:53 UTC

// Keeps the permission bits and drops the file type. If stat fails, the zeroed struct gives 0, so
// the caller's comparison with 0600 or 0700 fails as well.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(WifiLog, LinesCarryTheSecondsSinceTheStartAndHideThePassword) {
  WifiLog log;
  log.start(100.0);
  log.add("→ >wifi-setClient=Home,hunter22,10.0.0.2,3000", 102.34, "hunter22");
  log.add("← CMD:wifi-setClient=Home,hunter22,10.0.0.2,3000", 1334.5, "hunter22");
  // 102.34 - 100.0 is 2.34, written with one decimal and padded to six characters. The
  // eight-character password becomes six dots, so its length does not show.
  EXPECT_EQ(log.lines()[0], "   2.3 s  → >wifi-setClient=Home,••••••,10.0.0.2,3000");
  EXPECT_EQ(log.lines()[1], "1234.5 s  ← CMD:wifi-setClient=Home,••••••,10.0.0.2,3000");
}

TEST(WifiLog, KeepsTheLast200LinesInItsSavedText) {
  WifiLog log;
  log.start(0);
  for (int i = 0; i < 205; ++i) {
    log.add("line " + std::to_string(i), 0, "");
  }
  ASSERT_EQ(log.lines().size(), 200u);
  EXPECT_EQ(log.lines().front(), "   0.0 s  line 5");
  std::string text = log.finish(true, WifiSetupState::idle(), march14);
  EXPECT_EQ(text.find("line 4\n"), std::string::npos);
  EXPECT_NE(text.find("line 5\n"), std::string::npos);
}

TEST(WifiLog, SavedTextHasTheRunKindDateAndResult) {
  WifiLog log;
  log.start(0);
  log.add("→ >", 0.1, "");
  log.add("← CMD:EnterCommandMode", 0.2, "");
  EXPECT_EQ(log.finish(true, WifiSetupState::done("192.168.1.23"), march14),
            "Oskavel Wi-Fi setup, 2025-03-14 09:26:53 +0000\n"
            "result: done(host: \"192.168.1.23\")\n\n"
            "   0.1 s  → >\n"
            "   0.2 s  ← CMD:EnterCommandMode\n");
  // The first argument picks \"setup\" or \"check\" for the heading. The lines are still there
  // after the first finish(), so the same log can be finished again.
  EXPECT_TRUE(
      log.finish(false, WifiSetupState::off(), march14)
          .starts_with(
              "Oskavel Wi-Fi check, 2025-03-14 09:26:53 +0000\nresult: off\n\n   0.1 s  → >\n"));
}

TEST(WifiLog, StatesAreWrittenByCaseNameWithQuotesEscaped) {
  const struct {
    WifiSetupState state;
    const char* text;
  } cases[] = {
      {WifiSetupState::idle(), "idle"},
      {WifiSetupState::running(), "running"},
      {WifiSetupState::checking(), "checking"},
      {WifiSetupState::turningOff(), "turningOff"},
      {WifiSetupState::off(), "off"},
      {WifiSetupState::done("10.0.0.2"), "done(host: \"10.0.0.2\")"},
      {WifiSetupState::failed("Say \"hi\" \\ bye"), "failed(\"Say \\\"hi\\\" \\\\ bye\")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.state.logText(), c.text);
  }
  EXPECT_TRUE(WifiSetupState::running().isBusy());
  EXPECT_TRUE(WifiSetupState::turningOff().isBusy());
  EXPECT_FALSE(WifiSetupState::failed("x").isBusy());
}

TEST(WifiLog, ACheckAfterASetUpShowsTheSetUpsTextFirst) {
  WifiLog log;
  log.start(0);
  log.add("set-up line", 1, "hunter22");
  EXPECT_EQ(log.transcript(true), "   1.0 s  set-up line");
  std::string setup = log.finish(true, WifiSetupState::done("10.0.0.2"), march14);
  // Starting again drops the old lines and moves the zero to 50, so a line added at 51 reads 1.0
  // s. The finished set-up text survives this.
  log.start(50);
  log.add("check line hunter22", 51, "hunter22");
  EXPECT_EQ(log.transcript(false),
            "Last setup:\n" + setup + "\n\nLast check:\n   1.0 s  check line ••••••");
  // With no finished set-up to show, the transcript is the bare lines, without headings.
  WifiLog fresh;
  fresh.start(0);
  fresh.add("only", 0, "");
  EXPECT_EQ(fresh.transcript(false), "   0.0 s  only");
}

TEST(WifiLog, FilesAreWrittenPrivateAndFailuresIgnored) {
  TempDir dir;
  // The test creates neither level of this path, so write() has to make both.
  auto folder = dir.path() / "state" / "Oskavel";
  WifiLog::write(folder, true, "setup text\n");
  WifiLog::write(folder, false, "check text\n");
  EXPECT_EQ(readFile(folder / "wifi-setup.log"), "setup text\n");
  EXPECT_EQ(modeOf(folder / "wifi-setup.log"), 0600u);
  EXPECT_EQ(modeOf(folder / "wifi-check.log"), 0600u);
  EXPECT_EQ(modeOf(folder), 0700u);
  // The temporary stream closes at the end of this statement, so a regular file already occupies
  // the folder's path when write() runs.
  std::ofstream(dir.path() / "blocker") << "a file where the folder should be";
  EXPECT_NO_THROW(WifiLog::write(dir.path() / "blocker", true, "lost\n"));
}

}  // namespace
}  // namespace oskavel

/*
 * Checks the two routes a log line can take, to an installed sink or to standard error, and the
 * line a failed save leaves. CaughtLog installs a sink for its own lifetime and collects what
 * arrives; standardErrorOf points descriptor 2 at a temporary file while the calls run and returns
 * what landed there. The sink and descriptor 2 both belong to the whole process, so the helpers
 * put them back when they are done.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/SaveHealth.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

using Line = std::tuple<LogService, LogLevel, std::string>;

// Catches what the sink is given while it lives; standard error again afterwards.
class CaughtLog {
 public:
  // The sink writes through `this`, so the object has to stay where it was built while the sink is
  // installed.
  CaughtLog() {
    Log::setSink([this](LogService service, LogLevel level, const std::string& line) {
      lines.emplace_back(service, level, line);
    });
  }
  // Runs before `lines` is destroyed, so no line can reach a dead vector.
  ~CaughtLog() { Log::setSink(nullptr); }
  std::vector<Line> lines;
};

// What the calls write to standard error.
template <typename Calls>
std::string standardErrorOf(Calls calls) {
  TempDir dir;
  const auto path = dir.path() / "stderr";
  // Text still buffered from before goes to the old target here; otherwise it would turn up in the
  // file.
  std::fflush(stderr);
  const int saved = ::dup(2);
  std::FILE* file = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(file), 2);
  calls();
  // Has to come before descriptor 2 is restored, or text still buffered would miss the file.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(file);
  return readFile(path);
}

TEST(LogTest, EachServiceHasItsCategoryName) {
  const std::pair<LogService, const char*> names[] = {
      {LogService::activity, "oskavel.activity"}, {LogService::app, "oskavel.app"},
      {LogService::chair, "oskavel.chair"},       {LogService::gamebridge, "oskavel.gamebridge"},
      {LogService::input, "oskavel.input"},       {LogService::sync, "oskavel.sync"},
      {LogService::usage, "oskavel.usage"},
  };
  for (const auto& [service, name] : names) {
    EXPECT_STREQ(Log::categoryName(service), name);
  }
}

TEST(LogTest, EveryLineGoesToTheSinkWithItsServiceAndLevel) {
  CaughtLog log;
  const std::string written = standardErrorOf([] {
    Log::warning(LogService::usage, "Oskavel could not save usage.json: full");
    Log::write(LogService::chair, LogLevel::debug, "Chair link up: /dev/ttyACM0");
  });
  EXPECT_EQ(written, "") << "the sink has them, not standard error";
  EXPECT_EQ(log.lines,
            (std::vector<Line>{
                {LogService::usage, LogLevel::warning, "Oskavel could not save usage.json: full"},
                {LogService::chair, LogLevel::debug, "Chair link up: /dev/ttyACM0"}}));
}

TEST(LogTest, WithoutASinkLinesGoToStandardErrorNamedAndDebugLinesNowhere) {
  const std::string written = standardErrorOf([] {
    Log::warning(LogService::sync, "Oskavel sync failed: gone");
    Log::write(LogService::app, LogLevel::info, "started");
    Log::write(LogService::chair, LogLevel::debug, "Chair link up: /dev/ttyACM0");
  });
  EXPECT_EQ(written, "oskavel.sync: Oskavel sync failed: gone\noskavel.app: started\n");
}

TEST(LogTest, AFailedSaveIsALineInItsServicesLog) {
  TempDir dir;
  CaughtLog log;
  SaveHealth health(dir.path() / "usage.json", LogService::usage);
  health.failed(std::runtime_error("No space left on device"));
  // An assertion that ends the test, because front() on an empty vector is undefined.
  ASSERT_EQ(log.lines.size(), 1u);
  const auto& [service, level, line] = log.lines.front();
  EXPECT_EQ(service, LogService::usage);
  EXPECT_EQ(level, LogLevel::warning);
  EXPECT_EQ(line, "Oskavel could not save " + (dir.path() / "usage.json").string() +
                      ": No space left on device");
}

}  // namespace
}  // namespace oskavel

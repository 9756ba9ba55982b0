// Measures the session log with 400 days of realistic use (see RealisticSessions.h).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "RealisticSessions.h"
#include "activity/SessionJournal.h"
#include "activity/SessionLog.h"
#include "activity/SyncMessage.h"
#include "activity/SyncWire.h"
#include "platform/DataFile.h"

namespace oskavel {
namespace {

constexpr int days = 400;
constexpr double dayStart = 1700000000;  // some midnight-ish instant; only spacing matters

SessionLog::Stored realisticLog() {
  SessionLog::Stored stored;
  stored.sessions = realisticSessions(days, dayStart);
  for (ChairSession& session : stored.sessions) {
    stored.seq += 1;
    session.seq = stored.seq;
  }
  return stored;
}

bool benchFolderMade = false;
// What the minute's save of BM_SaveDuringASession wrote, by the open session's minutes.
std::map<int64_t, size_t> journalBytes;

std::filesystem::path benchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "oskavel-bench-XXXXXX").string();
    benchFolderMade = ::mkdtemp(pattern.data()) != nullptr;
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void removeBenchFolder() {
  if (benchFolderMade) {
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
  }
}

const std::filesystem::path& logFile() {
  static const std::filesystem::path path = [] {
    auto file = benchFolder() / "sessions.json";
    DataFile::writeAtomically(file, SessionLog::encode(realisticLog()).value(), 0600);
    return file;
  }();
  return path;
}

long procStatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::stol(line.substr(std::string(field).size()));
    }
  }
  return -1;
}

void BM_LoadLog(benchmark::State& state) {
  const auto& path = logFile();
  for (auto _ : state) {
    SessionLog log(path);
    benchmark::DoNotOptimize(log.seq());
  }
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  // Memory is measured in a fresh process, whose heap holds nothing freed by earlier runs.
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  std::string command = "'";
  command += program.string();
  command += "' --load-peak '";
  command += path.string();
  command += "'";
  if (FILE* child = ::popen(command.c_str(), "r")) {
    double peak = 0;
    double resident = 0;
    if (std::fscanf(child, "%lf %lf", &peak, &resident) == 2) {
      state.counters["peak_during_load_MB"] = peak;
      state.counters["resident_after_load_MB"] = resident;
    }
    ::pclose(child);
  }
}

// In the fresh process: the high-water mark of one load above the resident size before
// it, and what stays resident while the loaded log lives.
int measureLoadPeak(const char* path) {
  const long before = procStatusKB("VmRSS:");
  SessionLog log{std::filesystem::path(path)};
  const long after = procStatusKB("VmRSS:");
  std::printf("%.1f %.1f\n", (procStatusKB("VmHWM:") - before) / 1024.0, (after - before) / 1024.0);
  return log.seq() > 0 ? 0 : 1;
}
BENCHMARK(BM_LoadLog)->Unit(benchmark::kMillisecond);

// The encoder every file was written with before: the records as one JSON tree.
std::optional<std::string> treeEncoded(const SessionLog& log) {
  SessionLog::Stored stored;
  stored.sessions = log.all();
  stored.seq = log.seq();
  return SyncWire::encode(stored);
}

// In a fresh process, how much more stays resident after one save than before it.
double residentGrowthOfASave(bool tree) {
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  std::string command = "'" + program.string() + "' --save-resident '" + logFile().string() +
                        "' '" + (benchFolder() / "resident.json").string() + "' " +
                        (tree ? "tree" : "stream");
  double grown = -1;
  if (FILE* child = ::popen(command.c_str(), "r")) {
    if (std::fscanf(child, "%lf", &grown) != 1) {
      grown = -1;
    }
    ::pclose(child);
  }
  return grown;
}

int measureSaveResident(const char* from, const char* to, bool tree) {
  SessionLog source{std::filesystem::path(from)};
  SessionLog log{std::filesystem::path(to)};
  for (const auto& session : source.all()) {
    log.insert(session);
  }
  log.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{dayStart + days * 86400.0});
  const long before = procStatusKB("VmRSS:");
  if (tree) {
    DataFile::writeAtomically(to, treeEncoded(log).value(), 0600);
  } else {
    log.save();
    log.flush();
  }
  std::printf("%.1f\n", (procStatusKB("VmRSS:") - before) / 1024.0);
  return 0;
}

// The whole save: copy, encode and atomic write with fsync.
void BM_SaveLog(benchmark::State& state) {
  SessionLog log(logFile());
  const auto path = benchFolder() / "save.json";
  std::filesystem::remove(path);  // the log of an earlier run would be loaded and doubled
  SessionLog copy(path);
  for (const auto& session : log.all()) {
    copy.insert(session);
  }
  double t = dayStart + days * 86400.0;
  for (auto _ : state) {
    copy.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
    copy.saveWhole();
    copy.flush();
  }
  state.counters["resident_growth_MB"] = residentGrowthOfASave(false);
}
BENCHMARK(BM_SaveLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The same whole save through the tree encoder, for the ratio in one run.
void BM_SaveLogThroughATree(benchmark::State& state) {
  SessionLog log(logFile());
  const auto path = benchFolder() / "save-tree.json";
  SessionLog copy(std::nullopt);
  for (const auto& session : log.all()) {
    copy.insert(session);
  }
  double t = dayStart + days * 86400.0;
  for (auto _ : state) {
    copy.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
    DataFile::writeAtomically(path, treeEncoded(copy).value(), 0600);
  }
  state.counters["resident_growth_MB"] = residentGrowthOfASave(true);
}
BENCHMARK(BM_SaveLogThroughATree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The floor under every whole save: writing the same bytes and flushing them to disk.
void BM_WriteAndFlushOnly(benchmark::State& state) {
  const auto bytes = SessionLog::encode(realisticLog()).value();
  const auto path = benchFolder() / "write.json";
  for (auto _ : state) {
    DataFile::writeAtomically(path, bytes, 0600);
  }
}
BENCHMARK(BM_WriteAndFlushOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// Encoding alone, both ways.
void BM_EncodeLog(benchmark::State& state) {
  const auto stored = realisticLog();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SessionLog::encode(stored));
  }
}
BENCHMARK(BM_EncodeLog)->Unit(benchmark::kMillisecond);

void BM_EncodeLogThroughATree(benchmark::State& state) {
  const auto stored = realisticLog();
  for (auto _ : state) {
    benchmark::DoNotOptimize(SyncWire::encode(stored));
  }
}
BENCHMARK(BM_EncodeLogThroughATree)->Unit(benchmark::kMillisecond);

// What the thread that feeds the log pays per save: the snapshot under the lock only.
void BM_SaveCallOnFeedingThread(benchmark::State& state) {
  SessionLog log(logFile());
  const auto path = benchFolder() / "feed.json";
  std::filesystem::remove(path);
  SessionLog copy(path);
  for (const auto& session : log.all()) {
    copy.insert(session);
  }
  double t = dayStart + days * 86400.0;
  for (auto _ : state) {
    copy.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
    copy.save();
    state.PauseTiming();
    copy.flush();
    state.ResumeTiming();
  }
}
// Each iteration also waits (untimed) for its write, so the count is fixed.
BENCHMARK(BM_SaveCallOnFeedingThread)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The minute's save while a session runs: six ten-second feeds into a log of 400 days
// whose open session has run `range(0)` minutes, then the save (the open session's
// journal), waited for.
void BM_SaveDuringASession(benchmark::State& state) {
  const auto path = benchFolder() / "session.json";
  std::filesystem::remove(path);
  for (int slot = 0; slot < SessionJournal::slots; ++slot) {
    std::filesystem::remove(SessionJournal::beside(path, slot));
  }
  std::filesystem::copy_file(logFile(), path);
  SessionLog log(path);
  double t = dayStart + days * 86400.0;
  for (int64_t i = 0; i < state.range(0) * 6; ++i) {
    log.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
  }
  log.saveWhole();
  log.flush();
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) {
      log.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
    }
    log.save();
    log.flush();
  }
  const auto written = std::filesystem::file_size(SessionJournal::beside(path));
  state.counters["written_KB"] = static_cast<double>(written) / 1e3;
  journalBytes[state.range(0)] = written;
}
BENCHMARK(BM_SaveDuringASession)->Arg(180)->Arg(480)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its floor: the same number of bytes written into a file and flushed, as
// `dd conv=fsync` does.
void BM_DdAndFsyncOfTheJournal(benchmark::State& state) {
  const auto known = journalBytes.find(state.range(0));
  const std::string bytes(known != journalBytes.end() ? known->second : 30000, 'x');
  const auto path = benchFolder() / "dd.out";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
      state.SkipWithError("cannot write the bench folder");
    }
    ::close(fd);
  }
}
BENCHMARK(BM_DdAndFsyncOfTheJournal)
    ->Arg(180)
    ->Arg(480)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One ten-second feed into a full log.
void BM_RecordTick(benchmark::State& state) {
  SessionLog log(logFile());
  double t = dayStart + days * 86400.0;
  for (auto _ : state) {
    log.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
  }
}
BENCHMARK(BM_RecordTick)->Unit(benchmark::kMicrosecond);

// One "sync" page from the start of the log: 100 sessions chosen and encoded.
void BM_SyncPage(benchmark::State& state) {
  SessionLog log(logFile());
  size_t bytes = 0;
  for (auto _ : state) {
    auto page = log.changes(0);
    SyncMessage reply("sessions");
    reply.seq = page.seq;
    reply.more = page.more;
    reply.sessions = std::move(page.sessions);
    auto text = reply.encoded();
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["reply_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SyncPage)->Unit(benchmark::kMillisecond);

// The last page of a phone that is nearly up to date: one session changed.
void BM_SyncPageUpToDate(benchmark::State& state) {
  SessionLog log(logFile());
  const int64_t since = log.seq() - 1;
  for (auto _ : state) {
    auto page = log.changes(since);
    SyncMessage reply("sessions");
    reply.sessions = std::move(page.sessions);
    benchmark::DoNotOptimize(reply.encoded());
  }
}
BENCHMARK(BM_SyncPageUpToDate)->Unit(benchmark::kMicrosecond);

// Prints, after the usual table, each measurement's ratio to its baseline of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime() * multiplier(run.time_unit);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* minutes : {"180", "480"}) {
      const double save = find(std::string("BM_SaveDuringASession/") + minutes);
      const double floor = find(std::string("BM_DdAndFsyncOfTheJournal/") + minutes);
      if (save > 0 && floor > 0) {
        std::printf(
            "minute's save with a %s-minute session open: %.2f ms, %.2fx dd+fsync of its "
            "bytes (%.2f ms); the whole log's save: %.1f ms\n",
            minutes, save * 1e3, save / floor, floor * 1e3, find("BM_SaveLog/") * 1e3);
      }
    }
  }

 private:
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-9;
      case benchmark::kMicrosecond:
        return 1e-6;
      case benchmark::kMillisecond:
        return 1e-3;
      case benchmark::kSecond:
        return 1;
    }
    return 1;
  }
  double find(const std::string& prefix) const {
    for (const auto& [name, seconds] : times_) {
      if (name.rfind(prefix, 0) == 0) {
        return seconds;
      }
    }
    return 0;
  }
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace oskavel

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--load-peak") {
    return oskavel::measureLoadPeak(argv[2]);
  }
  if (argc == 5 && std::string(argv[1]) == "--save-resident") {
    return oskavel::measureSaveResident(argv[2], argv[3], std::string(argv[4]) == "tree");
  }
  benchmark::Initialize(&argc, argv);
  oskavel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  oskavel::removeBenchFolder();
  return 0;
}

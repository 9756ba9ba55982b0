// Measures the session log with 400 days of realistic use (see RealisticSessions.h).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "RealisticSessions.h"
#include "activity/SessionLog.h"
#include "activity/SyncMessage.h"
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

std::filesystem::path benchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "oskavel-bench-XXXXXX").string();
    return std::filesystem::path(::mkdtemp(pattern.data()));
  }();
  return folder;
}

const std::filesystem::path& logFile() {
  static const std::filesystem::path path = [] {
    auto file = benchFolder() / "sessions.json";
    DataFile::writeAtomically(file, SessionLog::encode(realisticLog()).value(), 0644);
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

// The whole save: copy, encode and atomic write with fsync.
void BM_SaveLog(benchmark::State& state) {
  SessionLog log(logFile());
  const auto path = benchFolder() / "save.json";
  SessionLog copy(path);
  for (const auto& session : log.all()) {
    copy.insert(session);
  }
  double t = dayStart + days * 86400.0;
  for (auto _ : state) {
    copy.record(10, 5, 0, 2, 1.4, "OSK-4F21A9", "leg-travel/3", Date{t += 10});
    copy.save();
    copy.flush();
  }
}
BENCHMARK(BM_SaveLog)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// What the thread that feeds the log pays per save: the snapshot under the lock only.
void BM_SaveCallOnFeedingThread(benchmark::State& state) {
  SessionLog log(logFile());
  const auto path = benchFolder() / "feed.json";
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

}  // namespace
}  // namespace oskavel

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--load-peak") {
    return oskavel::measureLoadPeak(argv[2]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Writes a session log of realistic use ("sessions.json") for the start-up
// measurement: eight hours a day in three sessions, ending yesterday. Prints its size
// on disk and what the session log keeps of it in memory.
//
// Usage: bench_write_history FILE [days, default 400]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../activity/RealisticSessions.h"
#include "activity/PackedSession.h"
#include "activity/SessionLog.h"
#include "platform/DataFile.h"

int main(int argc, char** argv) {
  using namespace oskavel;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [days]\n", argv[0]);
    return 2;
  }
  int days = argc > 2 ? std::atoi(argv[2]) : 400;
  if (days <= 0) {
    days = 400;
  }
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const double firstDay = std::floor(now / 86400 - days) * 86400;
  SessionLog::Stored stored;
  stored.sessions = realisticSessions(days, firstDay);
  for (ChairSession& session : stored.sessions) {
    session.seq = ++stored.seq;
  }
  std::filesystem::path file(argv[1]);
  std::filesystem::create_directories(file.parent_path());
  DataFile::writeAtomically(file, SessionLog::encode(stored).value(), 0600);
  // What the log keeps of it in memory.
  size_t memory = 0;
  for (const ChairSession& session : stored.sessions) {
    memory += PackedSession(session).memoryBytes();
  }
  std::printf("%zu sessions, %ju bytes, %zu bytes in memory\n", stored.sessions.size(),
              static_cast<uintmax_t>(std::filesystem::file_size(file)), memory);
  return 0;
}

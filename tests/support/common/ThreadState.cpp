#include "support/common/ThreadState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace oskavel {

bool sleepsIn(pid_t tid, std::initializer_list<long> calls) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(file >> number)) {
    return false;  // "running", or no such thread
  }
  return std::find(calls.begin(), calls.end(), number) != calls.end();
}

std::optional<int64_t> wakeupsOfThread(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string taskName;
    std::getline(comm, taskName);
    if (taskName != name) {
      continue;
    }
    int64_t total = 0;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::stoll(line.substr(line.find(':') + 1));
      }
    }
    return total;
  }
  return std::nullopt;
}

}  // namespace oskavel

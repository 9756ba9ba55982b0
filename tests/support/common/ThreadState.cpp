#include "support/common/ThreadState.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

namespace oskavel {

bool sleepsIn(pid_t tid, const std::vector<long>& calls) {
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
    // The kernel keeps at most 15 characters of a thread's name, so a longer `name` never matches.
    if (taskName != name) {
      continue;
    }
    int64_t total = 0;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // Matches both the voluntary and the nonvoluntary line: counts of 12 and 3 give 15.
      if (line.find("ctxt_switches:") != std::string::npos) {
        total += std::stoll(line.substr(line.find(':') + 1));
      }
    }
    return total;
  }
  return std::nullopt;
}

RaisedWait raiseWhileAsleep(std::function<bool()> wait, const std::function<void()>& raise,
                            std::vector<long> calls) {
  // Shared with the waiter, which outlives this call if the raise never ends its wait.
  struct Waiter {
    std::function<bool()> wait;
    std::atomic<pid_t> tid{0};
    std::promise<bool> woke;
  };
  auto waiter = std::make_shared<Waiter>();
  waiter->wait = std::move(wait);
  auto woke = waiter->woke.get_future();
  std::thread thread([waiter] {
    waiter->tid = ::gettid();
    waiter->woke.set_value(waiter->wait());
  });

  RaisedWait outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!outcome.asleep && std::chrono::steady_clock::now() < deadline) {
    const pid_t tid = waiter->tid;
    outcome.asleep = tid != 0 && sleepsIn(tid, calls);
    std::this_thread::yield();
  }
  raise();
  outcome.ended = woke.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (outcome.ended) {
    thread.join();
    outcome.result = woke.get();
  } else {
    thread.detach();
  }
  return outcome;
}

}  // namespace oskavel

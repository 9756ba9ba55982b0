#include "support/common/LateThreadEnd.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace oskavel {

namespace {

using namespace std::chrono_literals;

// C++ thread_local objects are destroyed after the thread has left its start routine (so
// after QThread::wait() has returned) and before the C library's thread-specific data
// handlers run.
struct HoldAtThreadEnd {
  LateThreadEnd* end = nullptr;
  ~HoldAtThreadEnd();
};

thread_local HoldAtThreadEnd holdAtThreadEnd;

}  // namespace

void LateThreadEnd::hold() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fprintf(stderr, "LateThreadEnd: no random bytes\n");
  }
  holdAtThreadEnd.end = this;
  tid_ = ::gettid();
}

void LateThreadEnd::waitForRelease() {
  std::unique_lock lock(mutex_);
  released_.wait_for(lock, 60s, [this] { return release_; });
}

void LateThreadEnd::exitProcess() {
  if (!held()) {
    std::fprintf(stderr, "LateThreadEnd: the thread was never held\n");
    std::exit(2);
  }
  OPENSSL_cleanup();  // what exit() runs
  {
    std::lock_guard lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
  const std::filesystem::path task = "/proc/self/task/" + std::to_string(tid_.load());
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::filesystem::exists(task)) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "LateThreadEnd: the thread did not end\n");
      std::exit(3);
    }
    std::this_thread::sleep_for(1ms);  // a thread's end wakes no one
  }
  std::exit(0);
}

HoldAtThreadEnd::~HoldAtThreadEnd() {
  if (end != nullptr) {
    end->waitForRelease();
  }
}

}  // namespace oskavel

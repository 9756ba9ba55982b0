#include "support/common/LateThreadEnd.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace oskavel {

namespace {

using namespace std::chrono_literals;

// C++ thread_local objects are destroyed after the thread has left its start routine (so
// after QThread::wait() has returned) and before the C library's thread-specific data
// handlers run.
struct HoldAtThreadEnd {
  LateThreadEnd* end = nullptr;
  ~HoldAtThreadEnd() {
    if (end != nullptr) {
      end->waitAtThreadEnd();
    }
  }
};

thread_local HoldAtThreadEnd holdAtThreadEnd;

// Run by OPENSSL_cleanup() before it frees anything, wherever the exit calls it.
void cleanedUpUnderAThread() {
  std::fputs("LateThreadEnd: OpenSSL cleaned up while a thread was still ending\n", stderr);
  std::_Exit(5);
}

}  // namespace

void LateThreadEnd::hold() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    std::fputs("LateThreadEnd: no random bytes\n", stderr);
  }
  holdAtThreadEnd.end = this;
  std::lock_guard lock(mutex_);
  held_ = true;
}

bool LateThreadEnd::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

void LateThreadEnd::exitProcess() {
  if (!held() || OPENSSL_atexit(cleanedUpUnderAThread) != 1) {
    std::fputs("LateThreadEnd: the thread was never held\n", stderr);
    std::exit(2);
  }
  std::exit(0);
}

void LateThreadEnd::waitAtThreadEnd() {
  std::unique_lock lock(mutex_);
  never_.wait_for(lock, 60s, [] { return false; });
}

}  // namespace oskavel

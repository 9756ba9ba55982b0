#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace oskavel {

// A worker thread that is slow to end, as on a loaded machine: held back at its very end,
// after its QThread's wait() has returned and before the C library's thread-exit handlers
// (OpenSSL's among them) run, while the test's thread ends OpenSSL as the process's exit
// does. What the thread left to those handlers then meets OpenSSL already cleaned up.
class LateThreadEnd {
 public:
  LateThreadEnd() = default;
  LateThreadEnd(const LateThreadEnd&) = delete;
  LateThreadEnd& operator=(const LateThreadEnd&) = delete;

  // On the worker thread: it uses OpenSSL (random bytes, as pairing codes and TLS do) and
  // will wait at its end until exitProcess().
  void hold();
  bool held() const { return tid_ != 0; }

  // Once the thread's owner is gone: OpenSSL's clean-up at exit, then the held thread is
  // let go, and once it has ended the process exits with 0, after the leak check. A thread
  // that left OpenSSL state behind ends it otherwise (a leak report, or a double free).
  [[noreturn]] void exitProcess();

  // At the held thread's end: waits until exitProcess() lets it go.
  void waitForRelease();

 private:
  std::atomic<pid_t> tid_{0};
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

}  // namespace oskavel

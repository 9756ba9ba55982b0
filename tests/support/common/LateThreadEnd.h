#pragma once

#include <condition_variable>
#include <mutex>

namespace oskavel {

// A worker thread that is slow to end, as on a loaded machine: held back at its very end,
// after its QThread's wait() has returned and before the C library's thread-exit handlers
// (OpenSSL's among them) run, for as long as the process takes to exit. OpenSSL's
// clean-up at exit would free that thread's state under it (a double free, a hang or a
// leak, depending on the moment); a program that still runs it fails here at once.
class LateThreadEnd {
 public:
  LateThreadEnd() = default;
  LateThreadEnd(const LateThreadEnd&) = delete;
  LateThreadEnd& operator=(const LateThreadEnd&) = delete;

  // On the worker thread: it uses OpenSSL (random bytes, as pairing codes and TLS do) and
  // will wait at its end until the process is gone.
  void hold();
  bool held() const;

  // Once the thread's owner is gone: exit(0) with the thread still held. Should OpenSSL
  // clean up during the exit, the process ends with 5 instead; otherwise the leak check
  // finds the thread's state where it is, and the exit status is 0.
  [[noreturn]] void exitProcess();

  // At the held thread's end: waits (a minute at most) for the process to end.
  void waitAtThreadEnd();

 private:
  mutable std::mutex mutex_;
  std::condition_variable never_;
  bool held_ = false;
};

}  // namespace oskavel

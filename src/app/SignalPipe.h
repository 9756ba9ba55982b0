#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace oskavel {

// Turns termination signals into a call on the main thread's event loop, so the
// normal shutdown runs (keys released, logs saved) on SIGTERM, SIGINT or SIGHUP.
// One per process.
class SignalPipe {
 public:
  // Called first thing in main(), before any thread exists: the termination signals
  // are held (blocked) from then on, so one that arrives while the services start is
  // not lost to its default action but delivered once the pipe is in place.
  static void holdTerminationSignals();

  // Installs the handlers, then lets held signals through: a signal that arrived
  // earlier reaches `onSignal` as soon as the event loop runs.
  explicit SignalPipe(std::function<void(int signal)> onSignal,
                      std::initializer_list<int> signals = {});
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

 private:
  void drain();

  std::function<void(int)> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace oskavel

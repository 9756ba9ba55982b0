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

#pragma once

#include <optional>
#include <vector>

namespace oskavel {

// A one-way signal that a thread's blocking waits can watch: once raised it stays
// raised, so every wait that includes its descriptor returns at once. Used to wake
// the reader thread when the controller stops.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // Raises the signal; safe from any thread.
  void raise();
  bool isRaised() const;
  // Waits up to `seconds` for the signal, or for `otherFd` (when not -1) to poll
  // readable; true when either came before the time-out.
  bool waitFor(double seconds, int otherFd = -1) const;
  // Waits for the signal, or for any of `others` (-1 entries are left out) to poll
  // readable, up to `seconds` (none: for as long as it takes). Which of `others`
  // polled readable, by position: all false after the time-out, or when only the
  // signal came.
  std::vector<bool> waitForAny(std::optional<double> seconds, const std::vector<int>& others) const;
  // A descriptor that polls readable once the signal is raised (-1 when it could
  // not be made; waits then fall back to plain time-outs).
  int fd() const { return fd_; }

 private:
  bool isRaisedNow() const;

  int fd_ = -1;
};

}  // namespace oskavel

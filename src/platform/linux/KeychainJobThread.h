#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace oskavel {

// The one thread of the process that runs QtKeychain's jobs, with its event loop:
// QtKeychain keeps its queue of jobs on the thread that ran the first of them, for the
// life of the process, so every backend hands its work here. Work handed over runs
// one piece at a time, in order: a piece that waits for its job in a local event loop
// does not let the next one start there (their index updates would interleave). Made
// with the first piece; stopped at exit.
class KeychainJobThread : public QThread {
 public:
  static KeychainJobThread& shared();
  // The thread when it was made already; none otherwise.
  static KeychainJobThread* existing();

  void post(std::function<void()> work);
  // Runs `work` on the thread at its next event, also inside a piece's local loop.
  void interject(std::function<void()> work);

 protected:
  void run() override;

 private:
  struct Holder;
  static Holder& holder();
  // On the thread: the pieces waiting, each to its end; a drain started inside a
  // piece's local loop leaves them to the one already under way.
  void drain();

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  QObject* runner_ = nullptr;  // lives on the thread while its loop runs
  bool draining_ = false;      // the thread's own
};

}  // namespace oskavel

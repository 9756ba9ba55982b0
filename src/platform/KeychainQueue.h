#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Keychain.h"

namespace oskavel {

// The secret store's calls, off the calling thread: a store may take any time to
// answer (a locked keyring waits until its user types the password), so the main
// thread hands its calls here and hears back later, through its event loop. The calls
// run one at a time, in the order they were handed over, on a thread of their own
// ("oskavel.secrets"); a save handed over after a read runs after it.
//
// The queue must not outlive the store. Its destructor lets the calls still waiting run
// for at most `drainLimit` (the last saves of a session), then interrupts the store and
// drops the rest, so a store that never answers cannot hold up the end of the program.
class KeychainQueue {
 public:
  static constexpr std::chrono::milliseconds defaultDrainLimit{500};

  explicit KeychainQueue(Keychain& keychain,
                         std::chrono::milliseconds drainLimit = defaultDrainLimit);
  ~KeychainQueue();
  KeychainQueue(const KeychainQueue&) = delete;
  KeychainQueue& operator=(const KeychainQueue&) = delete;

  // Runs `work` with the store on the queue's thread, then `done` with its result on
  // the thread that made the queue (which runs a Qt event loop), unless `context` is
  // gone by then.
  template <class Result>
  void run(QObject* context, std::function<Result(Keychain&)> work,
           std::function<void(Result)> done) {
    QPointer<QObject> guard(context);
    post([this, guard, work = std::move(work), done = std::move(done)](Keychain& keychain) {
      auto result = std::make_shared<Result>(work(keychain));
      deliver([guard, done, result] {
        if (guard) {
          done(std::move(*result));
        }
      });
    });
  }

  // Runs `work` with the store on the queue's thread; nothing comes back.
  void run(std::function<void(Keychain&)> work);

  // Nothing handed over is waiting, running or still to be told.
  bool idle() const;

 private:
  void post(std::function<void(Keychain&)> work);
  // Posts `told` to the thread that made the queue; it counts as outstanding until run.
  void deliver(std::function<void()> told);
  void serve();

  Keychain& keychain_;
  const std::chrono::milliseconds drainLimit_;
  QObject receiver_;  // on the thread that made the queue; the answers go through it
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void(Keychain&)>> calls_;
  int outstanding_ = 0;  // calls handed over and not yet told, or dropped
  bool stopping_ = false;
  bool served_ = false;  // the thread has run its last call
  std::thread thread_;
};

}  // namespace oskavel

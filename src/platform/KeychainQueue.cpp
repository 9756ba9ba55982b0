/*
 * Hands store calls from post() through a shared list to serve(), which runs them in order on a
 * worker thread. Answers return through deliver() to the thread that made the queue. One mutex
 * guards the list, count and flags; the destructor sets stopping_, and serve() ends once the list
 * is empty.
 */
#include "platform/KeychainQueue.h"

#include <pthread.h>

#include <QMetaObject>

namespace oskavel {

// thread_ is declared last, so the mutex, list and flags exist before serve() uses them.
KeychainQueue::KeychainQueue(Keychain& keychain, std::chrono::milliseconds drainLimit)
    : keychain_(keychain), drainLimit_(drainLimit), thread_([this] { serve(); }) {}

KeychainQueue::~KeychainQueue() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  changed_.notify_all();
  if (!changed_.wait_for(lock, drainLimit_, [this] { return served_; })) {
    // What still waits is dropped; the call under way is ended by the store.
    calls_.clear();
    lock.unlock();
    keychain_.interrupt();
  } else {
    lock.unlock();
  }
  thread_.join();
}

void KeychainQueue::run(std::function<void(Keychain&)> work) {
  post([this, work = std::move(work)](Keychain& keychain) {
    work(keychain);
    std::lock_guard lock(mutex_);
    --outstanding_;
    changed_.notify_all();
  });
}

bool KeychainQueue::idle() const {
  std::lock_guard lock(mutex_);
  return outstanding_ == 0;
}

void KeychainQueue::post(std::function<void(Keychain&)> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      return;
    }
    calls_.push_back(std::move(work));
    ++outstanding_;
  }
  changed_.notify_all();
}

void KeychainQueue::deliver(std::function<void()> told) {
  QMetaObject::invokeMethod(
      &receiver_,
      [this, told = std::move(told)] {
        told();
        // Counted down after told() returns, so idle() stays false while it runs.
        std::lock_guard lock(mutex_);
        --outstanding_;
      },
      Qt::QueuedConnection);
}

void KeychainQueue::serve() {
  ::pthread_setname_np(::pthread_self(), "oskavel.secrets");
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !calls_.empty(); });
    // Empty here means stopping; with calls left, a stopping worker still runs them.
    if (calls_.empty()) {
      break;
    }
    auto call = std::move(calls_.front());
    calls_.pop_front();
    // Unlocked during the call, so post() and idle() need not wait for the store.
    lock.unlock();
    call(keychain_);
    lock.lock();
  }
  served_ = true;
  changed_.notify_all();
}

}  // namespace oskavel

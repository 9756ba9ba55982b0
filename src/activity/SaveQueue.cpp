/*
 * Runs posted jobs one at a time on a single thread, which post, waitIdle and the destructor reach
 * through one mutex and two condition variables.
 */
#include "activity/SaveQueue.h"

#include <pthread.h>

namespace oskavel {

// busy_ starts true when there is a first job, so a waitIdle called before the thread gets going
// still waits for it.
SaveQueue::SaveQueue(std::function<void()> first)
    : busy_(first != nullptr), first_(std::move(first)), thread_([this] { run(); }) {}

SaveQueue::~SaveQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SaveQueue::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(job);
  }
  wake_.notify_all();
}

void SaveQueue::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void SaveQueue::run() {
  pthread_setname_np(pthread_self(), "oskavel.save");
  if (first_) {
    first_();
    first_ = nullptr;
  }
  std::unique_lock lock(mutex_);
  busy_ = false;
  idle_.notify_all();
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (!pending_) {
      return;  // stopping with nothing left to write
    }
    auto job = std::move(pending_);
    pending_ = nullptr;
    busy_ = true;
    // Unlocked so post can queue the next job meanwhile; busy_ keeps waitIdle waiting.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

}  // namespace oskavel

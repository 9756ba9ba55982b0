#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace oskavel {

// One background thread that runs file writes off the caller's thread. Each job writes
// a whole snapshot, so a job still waiting when a newer one arrives is dropped: the
// newer snapshot holds everything the older one did.
class SaveQueue {
 public:
  // `first` (when given) runs on the thread before any job: a load that the saves
  // must come after.
  explicit SaveQueue(std::function<void()> first = {});
  // Runs the job still waiting, then stops and joins the thread.
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;

  void post(std::function<void()> job);
  // Returns once every job posted before the call has run or been superseded.
  void waitIdle();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::function<void()> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::function<void()> first_;  // touched by the thread only once it runs
  std::thread thread_;
};

}  // namespace oskavel

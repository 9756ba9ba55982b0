#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace oskavel {

// Where work that must not run on the caller's thread is handed.
class TaskQueue {
 public:
  virtual ~TaskQueue() = default;
  virtual void post(std::function<void()> task) = 0;
};

// A named thread that runs posted tasks one at a time, in order. Its destructor
// wakes the thread, lets the running task finish, drops the ones not yet started
// and joins.
class SerialQueue final : public TaskQueue {
 public:
  explicit SerialQueue(std::string name);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void post(std::function<void()> task) override;

 private:
  void run();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace oskavel

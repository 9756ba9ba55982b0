#pragma once

#include <memory>

#include "engine/desktop/UsageCounter.h"
#include "usage/UsageLog.h"

namespace oskavel {

// Counts the event poster's scrolls, zooms and clicks into a usage log (the
// application hands it the usage service's log), each with the current time.
class UsageLogCounter final : public UsageCounter {
 public:
  explicit UsageLogCounter(std::shared_ptr<UsageLog> log) : log_(std::move(log)) {}

  void count(CountedInput kind) override {
    switch (kind) {
      case CountedInput::scroll:
        log_->count(UsageLog::Count::scroll);
        break;
      case CountedInput::zoom:
        log_->count(UsageLog::Count::zoom);
        break;
      case CountedInput::click:
        log_->count(UsageLog::Count::click);
        break;
    }
  }

 private:
  std::shared_ptr<UsageLog> log_;
};

}  // namespace oskavel

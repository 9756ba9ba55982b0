#pragma once

#include <utility>
#include <vector>

#include "platform/NotificationBus.h"

namespace oskavel {

// A bus inside one process for tests: posts reach observers at once, on the posting
// thread, and every post is recorded.
class InProcessNotificationBus : public NotificationBus {
 public:
  void observe(const std::string& name, Handler handler) override {
    observers_.emplace_back(name, std::move(handler));
  }
  void post(const std::string& name, const NotificationInfo& info) override {
    posted.emplace_back(name, info);
    deliver(name, info);
  }
  // A notification from another process; `info` may be empty.
  void deliver(const std::string& name, const std::optional<NotificationInfo>& info) {
    const auto observers = observers_;  // a handler may observe or post in turn
    for (const auto& [observed, handler] : observers) {
      if (observed == name) {
        handler(info);
      }
    }
  }
  size_t observerCount() const { return observers_.size(); }

  std::vector<std::pair<std::string, NotificationInfo>> posted;

 private:
  std::vector<std::pair<std::string, Handler>> observers_;
};

}  // namespace oskavel

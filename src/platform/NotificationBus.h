#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace oskavel {

// One value of a notification's user information.
using NotificationValue = std::variant<bool, int64_t, double, std::string>;
using NotificationInfo = std::map<std::string, NotificationValue>;

// Notifications between processes of the same user, by name ("ch.oskavel.simulator.ping"),
// each carrying an optional dictionary. There is no sender object.
class NotificationBus {
 public:
  // `info` is empty when the notification carried no dictionary.
  using Handler = std::function<void(const std::optional<NotificationInfo>& info)>;

  virtual ~NotificationBus() = default;

  // Delivers every notification of that name, from any sender, on the main thread.
  // Registrations last as long as the bus.
  virtual void observe(const std::string& name, Handler handler) = 0;
  // Posts for immediate delivery to every observer of the name.
  virtual void post(const std::string& name, const NotificationInfo& info) = 0;
};

}  // namespace oskavel

#pragma once

#include <functional>
#include <optional>
#include <string>

namespace oskavel {

// A notification to show at once.
struct Notification {
  std::string identifier;  // ours, e.g. "oskavel-reminder-2026-12-21"
  std::string title;
  std::string body;
};

// The desktop's notification service. Completions and clicks arrive on the main thread.
class Notifier {
 public:
  enum class Authorization { notDetermined, denied, authorized, provisional };

  virtual ~Notifier() = default;

  virtual void authorizationStatus(std::function<void(Authorization)> done) = 0;
  virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;
  // Shows the notification; `done` gets an error text when it could not be shown.
  virtual void add(const Notification& notification,
                   std::function<void(std::optional<std::string> error)> done) = 0;

  // The user clicked one of the notifications this notifier showed.
  std::function<void(const std::string& identifier)> onClicked;
};

}  // namespace oskavel

#pragma once

#include <functional>

namespace oskavel {

// Whether the desktop has a system tray to hold the status icon, followed while the
// application runs: a tray host often starts after the application at login, and
// may go away and come back. Main thread.
class TrayHost {
 public:
  virtual ~TrayHost() = default;
  virtual bool available() const = 0;

  // Told when `available()` may have changed.
  std::function<void()> onChange;
};

}  // namespace oskavel

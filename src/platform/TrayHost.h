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
  // Whether `available()` is the desktop's answer yet: a tray that answers over D-Bus
  // takes a moment at start, and until then reads as absent.
  virtual bool settled() const { return true; }

  // Told when `available()` may have changed, and when the host settles.
  std::function<void()> onChange;
};

}  // namespace oskavel

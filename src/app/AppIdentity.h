#pragma once

namespace oskavel {

// Who the application is to the desktop, set once before its first window: its name,
// the desktop entry its windows belong to (so the window manager and the task bar
// match them with the menu entry), and the icon every window and alert carries.
struct AppIdentity {
  // The installed desktop entry's name, without ".desktop".
  static constexpr const char* desktopFileName = "ch.oskavel.Oskavel";
  static void apply();
};

}  // namespace oskavel

#pragma once

#include <filesystem>
#include <string>

#include "app/UinputRule.h"
#include "ui/Alert.h"

namespace oskavel {

// The application delegate's own alerts, in the words a Linux desktop uses.
struct AppAlerts {
  // What the welcome's steps depend on.
  struct Facts {
    bool canPostInput = true;  // an event backend could open
    bool keyServer = true;     // a key server is set up, so keys come by themselves
  };
  static Alert welcome(const Facts& facts);
  static Alert help();
  // How to let the event poster post: the commands that install `rule`; `problem` says
  // why uinput could not be used.
  static Alert accessibility(const std::string& problem, const UinputRule& rule);
  // Why reminders cannot be shown: no notification service in this session.
  static Alert notifications();
  // Closing the window that stands in for the system tray: quit, or keep it.
  static Alert quitWithoutTray();
  // A history file that could not be read was set aside, as `path`.
  static Alert historyKeptAside(const std::filesystem::path& path);
};

}  // namespace oskavel

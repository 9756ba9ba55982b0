#pragma once

#include <string>

#include "ui/Alert.h"

namespace oskavel {

// The application delegate's own alerts, in the words a Linux desktop uses.
struct AppAlerts {
  static Alert welcome();
  static Alert help();
  // How to let the event poster post; `problem` says why uinput could not be used.
  static Alert accessibility(const std::string& problem);
  // Why reminders cannot be shown: no notification service in this session.
  static Alert notifications();
};

}  // namespace oskavel

#pragma once

#include <functional>

#include "ui/Alert.h"

class QMessageBox;

namespace oskavel {

// Runs alerts for an application that lives in the tray: in front of every window.
struct AlertRunner {
  // Shows the alert modally, raised above every window and centred on the screen the
  // user is looking at; returns Alert::firstButton, secondButton or thirdButton.
  static int runInFront(const Alert& alert);
  // Called with the message box just before it runs; tests answer it from here.
  static std::function<void(QMessageBox&)>& beforeRunHook();
};

}  // namespace oskavel

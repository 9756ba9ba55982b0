#pragma once

namespace oskavel {

// Ends the application whatever is open: every event loop running (the main one and
// each one inside it, of an alert, a dialog or a file chooser) is left and every open
// dialog closed unanswered, so the normal shutdown runs as soon as the main loop has
// returned. QCoreApplication::quit() asks the windows first and gives up when one
// refuses (an alert with no way out), which left a logout waiting for SIGKILL.
// Main thread.
struct Termination {
  // Quit, SIGTERM, SIGINT, SIGHUP, the relaunch after an update.
  static void request();
  // Whether a request came: one that came before the main loop ran still ends it.
  static bool requested();
};

}  // namespace oskavel

/*
 * Composes the texts of the application's alerts and returns them as plain Alert values; nothing
 * is shown or stored here. Each function starts from a default Alert and sets only what differs,
 * so an alert that leaves its buttons empty gets the single default one. What varies, such as the
 * state of the setup, the udev rule or a file path, comes in as an argument, so the caller decides
 * when an alert applies.
 */
#include "app/AppAlerts.h"

namespace oskavel {

// Collects the steps that apply first and numbers them afterwards, so a step can be added or left
// out without renumbering the others.
Alert AppAlerts::welcome(const Facts& facts) {
  QStringList steps;
  if (!facts.canPostInput) {
    // Linux asks nothing: the user installs the rule, which the next alert shows.
    steps << QStringLiteral(
        "Let Oskavel post input: install the udev rule that comes with it, as the next "
        "message shows. Without it Oskavel can't scroll or zoom.");
  }
  // Both branches start with the cable and differ in how the keys arrive: fetched over the
  // internet, or imported by the user.
  if (facts.keyServer) {
    steps << QStringLiteral("Plug in Oskavel's USB cable, with the computer online.")
          << QStringLiteral(
                 "The first time, Oskavel sets itself up automatically \u2014 it just needs the "
                 "internet once. The menu shows \u201CGetting the keys\u2026\u201D, then "
                 "\u201CConnected\u201D.");
  } else {
    steps << QStringLiteral("Plug in Oskavel's USB cable.")
          << QStringLiteral(
                 "The first time, Oskavel needs its two keys: ask Varnel for the keys for its "
                 "serial number, then choose Import Keys\u2026 in the menu (or Settings \u2192 "
                 "Oskavels \u2192 Import Keys\u2026) and paste them in or choose the file. The "
                 "menu then shows \u201CConnected\u201D.");
  }
  QString text =
      QStringLiteral("Look for the Oskavel icon in the system tray of your desktop's panel.");
  // With input not yet allowed and a key server set up there are three steps: the udev rule is 1,
  // the cable 2 and the automatic setup 3. Once input is allowed, the cable becomes 1.
  for (qsizetype i = 0; i < steps.size(); ++i) {
    // arg() fills in the number before the step's text is appended, so a percent sign in a step
    // would not be taken for a placeholder.
    text += QStringLiteral("\n\n%1. ").arg(i + 1) + steps[i];
  }
  // Only the automatic way needs this fallback, since the other branch already sends the user to
  // Import Keys.
  if (facts.keyServer) {
    text += QStringLiteral(
        "\n\nIf it can't get the keys, the menu says why; Get Keys Automatically retries, and "
        "Settings \u2192 Oskavels \u2192 Import Keys\u2026 lets you paste them in by hand.");
  }
  Alert alert;
  alert.messageText = QStringLiteral("Oskavel is running");
  alert.informativeText = text;
  return alert;
}

// Without the rotate gesture, which Linux has no way to post.
Alert AppAlerts::help() {
  // Reads no settings, so the text lists the gestures of all the modes whichever one is active. A
  // change to a gesture or to a menu name has to be repeated here by hand.
  Alert alert;
  alert.messageText = QStringLiteral("How to use Oskavel");
  alert.informativeText = QStringLiteral(
      "Sit in your neutral pose when you plug in Oskavel or choose Recenter.\n\n"
      "Scroll & Zoom mode\n"
      "\u2022 Tilt both knees forward / back: scroll up and down\n"
      "\u2022 Turn the seat left / right: scroll sideways\n"
      "\u2022 Open your legs: zoom in \u00B7 close them: zoom out\n\n"
      "Mouse mode\n"
      "\u2022 Swing legs / tilt knees: move the pointer (further = faster)\n"
      "\u2022 One knee up, the other down: scroll\n"
      "\u2022 Open legs wide: left click (hold to drag) \u00B7 squeeze: right click\n\n"
      "WASD mode (games like Path of Exile 2; aim with your mouse)\n"
      "\u2022 Lean forward / back: W / S \u00B7 turn the seat left / right: A / D (both = "
      "diagonal)\n"
      "\u2022 One knee up, the other down: Space (dodge roll)\n"
      "\u2022 Open legs wide: left click (hold) \u00B7 squeeze: right click\n\n"
      "Off: Oskavel does nothing.\n\n"
      "Settings \u2192 Zoom \u2192 Off scrolls without zooming.\n"
      "If zoom does nothing in an app, try Settings \u2192 Zoom \u2192 Ctrl + scroll.");
  return alert;
}

// The commands come from the rule itself, so the text the user copies follows the rule that is
// passed in.
Alert AppAlerts::accessibility(const std::string& problem, const UinputRule& rule) {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.messageText = QStringLiteral("Allow Oskavel to scroll, zoom and press keys");
  QString text =
      QStringLiteral(
          "Oskavel posts its input through the kernel's virtual input device, /dev/uinput, "
          "which this session cannot open yet. Install the udev rule that comes with Oskavel, "
          "then log out and in again:\n\n") +
      QString::fromStdString(rule.commands()) +
      QStringLiteral("\n\nIn an X11 session Oskavel can also post without the rule.");
  // The technical reason goes last, below the instructions, and an empty one adds no blank lines.
  if (!problem.empty()) {
    text += QStringLiteral("\n\n") + QString::fromStdString(problem);
  }
  alert.informativeText = text;
  return alert;
}

// Takes no reason, unlike accessibility(), so the wording has to suit whatever kept notifications
// from being shown.
Alert AppAlerts::notifications() {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.messageText = QStringLiteral("Notifications are not available");
  alert.informativeText = QStringLiteral(
      "Oskavel shows its reminders as desktop notifications, and nothing in this session "
      "shows notifications. Start your desktop's notification service, or turn Reminders off "
      "in Settings \u2192 General.");
  return alert;
}

Alert AppAlerts::historyKeptAside(const std::filesystem::path& path) {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.messageText = QStringLiteral("Oskavel couldn't read your activity history.");
  // Shows the path the file was moved to, so the user can still find the old history.
  alert.informativeText =
      QStringLiteral("It was kept as %1.").arg(QString::fromStdString(path.string()));
  return alert;
}

Alert AppAlerts::quitWithoutTray() {
  Alert alert;
  alert.messageText = QStringLiteral("Quit Oskavel?");
  alert.informativeText = QStringLiteral(
      "No system tray was found, so this window holds Oskavel's menu. Without it Oskavel "
      "can't keep running: your chair stops scrolling until you start Oskavel again.");
  // Responses go by button position and the first button answers the action, so Quit has to stay
  // ahead of Cancel.
  alert.buttons = {QStringLiteral("Quit"), QStringLiteral("Cancel")};
  alert.style = Alert::Style::question;
  return alert;
}

}  // namespace oskavel

// The guard process itself: what XTestGuard starts.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/linux/XTestGuard.h"

namespace oskavel {

// Keeps two sets of the codes that are down, built from the messages on standard input, and
// releases what is left in them once that input ends or fails. It opens its own display
// connection, so the releases don't depend on the poster's. Returns 1 when the display can't be
// opened.
int runXTestGuard(const std::string& displayName) {
  // The terminal's signals are for the application, which releases its own keys.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display == nullptr) {
    return 1;
  }
  std::set<unsigned> keys;
  std::set<unsigned> buttons;
  XTestGuard::Message message{};
  size_t filled = 0;
  for (;;) {
    // One read may bring just part of a message, so the next one continues at `filled`. A message
    // cut off by the end of input is dropped.
    ssize_t got = ::read(0, reinterpret_cast<char*>(&message) + filled, sizeof message - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // the poster is gone
    }
    filled += static_cast<size_t>(got);
    if (filled < sizeof message) {
      continue;
    }
    filled = 0;
    if (message.kind != 'k' && message.kind != 'b') {
      continue;
    }
    // Sets make repeats harmless: a second press adds nothing, and releasing an unknown code does
    // nothing.
    std::set<unsigned>& held = message.kind == 'k' ? keys : buttons;
    if (message.down != 0) {
      held.insert(message.code);
    } else {
      held.erase(message.code);
    }
  }
  for (unsigned button : buttons) {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
  }
  for (unsigned keycode : keys) {
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  }
  // Waits until the server has handled the releases before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

}  // namespace oskavel

/*
 * Covers the screen with a focused window and turns the events X delivers to it into short texts.
 * take waits for a given number of them, while drain collects what is already there. Both call
 * next, which removes one event from the queue and leaves the text empty when it is not input.
 * They use the connection without testing it, so ready() must hold first.
 */
#include "support/xvfb/XInputWindow.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace oskavel {

XInputWindow::XInputWindow(const std::string& displayName)
    : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr) {
    return;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask |
                          KeyReleaseMask | StructureNotifyMask;
  Window root = DefaultRootWindow(display_);
  XWindowAttributes rootSize{};
  XGetWindowAttributes(display_, root, &rootSize);
  window_ = XCreateWindow(display_, root, 0, 0, static_cast<unsigned>(rootSize.width),
                          static_cast<unsigned>(rootSize.height), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(display_, window_);
  XEvent event;
  // Focus can only go to a viewable window; asking earlier is an X error, which by default ends
  // the process. StructureNotifyMask above is what makes MapNotify arrive.
  do {
    XNextEvent(display_, &event);
  } while (event.type != MapNotify);
  XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
  XSync(display_, False);
}

XInputWindow::~XInputWindow() {
  if (display_ != nullptr) {
    XCloseDisplay(display_);
  }
}

std::vector<std::string> XInputWindow::take(size_t count) {
  std::vector<std::string> seen;
  std::string one;
  // The five-second limit in next starts afresh for each event, so a slow trickle of events can
  // make take last longer than that.
  while (seen.size() < count && next(true, one)) {
    if (!one.empty()) {
      seen.push_back(one);
    }
  }
  return seen;
}

std::vector<std::string> XInputWindow::drain() {
  // The round trip brings in events the server has already sent, so the loop below finds them
  // without waiting.
  XSync(display_, False);
  std::vector<std::string> seen;
  std::string one;
  while (next(false, one)) {
    if (!one.empty()) {
      seen.push_back(one);
    }
  }
  return seen;
}

bool XInputWindow::next(bool wait, std::string& seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // XPending comes before poll because events already read into Xlib's queue would not wake poll;
  // it also flushes pending requests.
  while (!XPending(display_)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!wait || left.count() <= 0) {
      return false;
    }
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(left.count()));
  }
  XEvent event;
  XNextEvent(display_, &event);
  switch (event.type) {
    case MotionNotify:
      seen = "motion " + std::to_string(event.xmotion.x_root) + " " +
             std::to_string(event.xmotion.y_root);
      break;
    case ButtonPress:
    case ButtonRelease:
      seen = std::string(event.type == ButtonPress ? "press " : "release ") +
             std::to_string(event.xbutton.button);
      break;
    case KeyPress:
    case KeyRelease:
      seen = std::string(event.type == KeyPress ? "down " : "up ") +
             std::to_string(event.xkey.keycode);
      break;
    default:
      // Empty text with a true result lets the callers skip this event and go on; false would end
      // drain with input still queued.
      seen.clear();
      break;
  }
  return true;
}

}  // namespace oskavel

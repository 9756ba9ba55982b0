#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct _XDisplay;

namespace oskavel {

// A window over the whole screen of a test's X server, with the keyboard focus, that
// records as text what the server delivers to it: "motion X Y", "press N",
// "release N", "down KEYCODE", "up KEYCODE".
class XInputWindow {
 public:
  explicit XInputWindow(const std::string& displayName);
  ~XInputWindow();
  XInputWindow(const XInputWindow&) = delete;
  XInputWindow& operator=(const XInputWindow&) = delete;

  bool ready() const { return display_ != nullptr; }

  // Input events until `count` have come or a few seconds have passed.
  std::vector<std::string> take(size_t count);
  // Every input event the server has delivered so far. The sender must have synced
  // its own connection first (XSync), so that its requests have been handled.
  std::vector<std::string> drain();

 private:
  bool next(bool wait, std::string& seen);

  _XDisplay* display_;
  unsigned long window_ = 0;
};

}  // namespace oskavel

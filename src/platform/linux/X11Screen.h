#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/EventPoster.h"

struct _XDisplay;

namespace oskavel {

// One connection to an X display, for the pointer and the monitors. Used from one
// thread at a time.
class X11Screen {
 public:
  // None when the display cannot be opened (no display name: $DISPLAY).
  static std::unique_ptr<X11Screen> open(const std::string& displayName = {});
  ~X11Screen();
  X11Screen(const X11Screen&) = delete;
  X11Screen& operator=(const X11Screen&) = delete;

  // The union of the monitors (XRandR, at most 16), else the whole screen.
  DisplayBounds bounds();
  std::optional<PointerPosition> pointer();

  _XDisplay* display() const { return display_; }

  static constexpr int maxMonitors = 16;

 private:
  explicit X11Screen(_XDisplay* display) : display_(display) {}
  _XDisplay* display_;
};

}  // namespace oskavel

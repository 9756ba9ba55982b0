/*
 * Answers where the pointer is and how far the desktop reaches, asking the X server anew for the
 * pointer and the monitor list on each call. The object owns its connection from open() until the
 * destructor closes it. Coordinates are those of the default screen's root window.
 */
#include "platform/linux/X11Screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace oskavel {

std::unique_ptr<X11Screen> X11Screen::open(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<X11Screen>(new X11Screen(display));
}

X11Screen::~X11Screen() {
  XCloseDisplay(display_);
}

DisplayBounds X11Screen::bounds() {
  Window root = DefaultRootWindow(display_);
  int eventBase = 0;
  int errorBase = 0;
  if (XRRQueryExtension(display_, &eventBase, &errorBase)) {
    int count = 0;
    // True asks for active monitors only. The returned array is ours to free, also when no entry
    // in it is usable.
    XRRMonitorInfo* monitors = XRRGetMonitors(display_, root, True, &count);
    if (monitors != nullptr) {
      bool any = false;
      DisplayBounds united;
      for (int i = 0; i < std::min(count, maxMonitors); ++i) {
        const XRRMonitorInfo& m = monitors[i];
        if (m.width <= 0 || m.height <= 0) {
          continue;
        }
        // Exclusive right and bottom edges, so the last pixel is inside.
        DisplayBounds one{double(m.x), double(m.y), double(m.x + m.width - 1),
                          double(m.y + m.height - 1)};
        // The first usable monitor seeds the union; starting from a zero box would stretch a
        // layout that begins further right. Monitors of 1920x1080 at 0,0 and 1280x1024 at 1920,0
        // give 0,0 to 3199,1079.
        if (!any) {
          united = one;
          any = true;
        } else {
          united = {std::min(united.x0, one.x0), std::min(united.y0, one.y0),
                    std::max(united.x1, one.x1), std::max(united.y1, one.y1)};
        }
      }
      XRRFreeMonitors(monitors);
      if (any) {
        return united;
      }
    }
  }
  // Reached without XRandR, without a monitor list, or when no listed monitor has a size.
  int screen = DefaultScreen(display_);
  return {0, 0, double(DisplayWidth(display_, screen) - 1),
          double(DisplayHeight(display_, screen) - 1)};
}

std::optional<PointerPosition> X11Screen::pointer() {
  Window root = DefaultRootWindow(display_);
  Window rootReturn = 0;
  Window child = 0;
  int x = 0;
  int y = 0;
  int winX = 0;
  int winY = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display_, root, &rootReturn, &child, &x, &y, &winX, &winY, &mask)) {
    return std::nullopt;  // the pointer is on another screen of the display
  }
  return PointerPosition{double(x), double(y)};
}

}  // namespace oskavel

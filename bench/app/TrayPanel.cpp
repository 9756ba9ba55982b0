// A panel's system tray for the start-up measurement on a real X server: owns the X11
// tray (XEmbed) on $DISPLAY and docks every icon that asks. For each icon it prints
// when its dock request was read ("docked <seconds>") and when the icon first showed
// a pixel of its own on the panel ("painted <seconds>"), both on CLOCK_MONOTONIC, so
// a program's start to its tray icon is read the same way for every program, from
// outside it. Prints "ready" once it owns the tray; ends when its input closes.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "support/xvfb/XEmbedTrayManager.h"

// Xlib last: its macros break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using oskavel::XEmbedTrayManager;

constexpr unsigned long panelRgb = 0x303030;

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A channel of a pixel.
int channel(unsigned long pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xff);
}

// Whether the screen shows a picture where an icon docked `x` pixels into the panel:
// a few pixels that are neither the panel's colour nor the black of a window not yet
// painted.
bool iconPainted(Display* display, int x) {
  constexpr int size = XEmbedTrayManager::iconSize;
  XImage* image = XGetImage(display, DefaultRootWindow(display), XEmbedTrayManager::panelX + x,
                            XEmbedTrayManager::panelY + (XEmbedTrayManager::panelHeight - size) / 2,
                            size, size, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return false;
  }
  int drawn = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int column = 0; column < image->width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, y) & 0xffffff;
      bool nearPanel = true;
      for (int shift : {0, 8, 16}) {
        nearPanel = nearPanel && std::abs(channel(pixel, shift) - channel(panelRgb, shift)) <= 8;
      }
      drawn += pixel != 0 && !nearPanel ? 1 : 0;
    }
  }
  XDestroyImage(image);
  return drawn >= 10;
}

}  // namespace

int main() {
  const char* name = std::getenv("DISPLAY");
  XEmbedTrayManager tray(name ? name : "", panelRgb);
  Display* looker = XOpenDisplay(name);
  if (!tray.owning() || looker == nullptr) {
    std::fprintf(stderr, "could not own the X11 tray on %s\n", name ? name : "(none)");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  size_t announced = 0;
  // The icon docked last, until it shows: then the panel is looked at every millisecond.
  int waitingAt = -1;
  pollfd watched[2] = {{tray.descriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  while (poll(watched, 2, waitingAt < 0 ? -1 : 1) >= 0) {
    if (watched[1].revents != 0) {
      char byte = 0;
      if (read(STDIN_FILENO, &byte, 1) <= 0) {
        // At once: the icons' windows may be gone with their programs, so nothing is
        // handed back to the root window.
        std::_Exit(0);
      }
    }
    tray.pump();
    const double now = monotonicSeconds();
    for (; announced < tray.docked().size(); ++announced) {
      std::printf("docked %.6f\n", now);
      std::fflush(stdout);
      waitingAt = 4 + static_cast<int>(announced) * (XEmbedTrayManager::iconSize + 4);
    }
    if (waitingAt >= 0 && iconPainted(looker, waitingAt)) {
      std::printf("painted %.6f\n", monotonicSeconds());
      std::fflush(stdout);
      waitingAt = -1;
    }
  }
  return 0;
}

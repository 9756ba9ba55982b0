#include "platform/linux/X11GlobalHotKey.h"

// Qt first: Xlib defines macros (Bool, Status) that break Qt's headers.
#include <QSocketNotifier>
#include <array>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace oskavel {

namespace {

// The lock modifiers that must not change whether a chord matches.
constexpr unsigned numLockMask = Mod2Mask;
constexpr std::array<unsigned, 4> lockVariants{0, LockMask, numLockMask, LockMask | numLockMask};
constexpr unsigned chordMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

// XGrabKey reports a taken chord asynchronously as BadAccess; this catches it.
bool grabRefused = false;
int recordGrabError(Display*, XErrorEvent* event) {
  if (event->error_code == BadAccess) {
    grabRefused = true;
  }
  return 0;
}

}  // namespace

int X11GlobalHotKey::x11KeyCode(uint32_t macKeyCode) {
  // Mac virtual key code -> Linux evdev code; X keycodes are evdev codes + 8, so a
  // chord names a key position, not a letter of the current layout.
  static const std::map<uint32_t, int> evdev{
      {0, 30},  {1, 31},  {2, 32},  {3, 33},  {4, 35},  {5, 34},  {6, 44},  {7, 45},
      {8, 46},  {9, 47},  {11, 48}, {12, 16}, {13, 17}, {14, 18}, {15, 19}, {16, 21},
      {17, 20}, {18, 2},  {19, 3},  {20, 4},  {21, 5},  {22, 7},  {23, 6},  {24, 13},
      {25, 10}, {26, 8},  {27, 12}, {28, 9},  {29, 11}, {31, 24}, {32, 22}, {34, 23},
      {35, 25}, {37, 38}, {38, 36}, {40, 37}, {45, 49}, {46, 50},
  };
  auto it = evdev.find(macKeyCode);
  return it == evdev.end() ? 0 : it->second + 8;
}

unsigned X11GlobalHotKey::x11Modifiers(uint32_t macModifiers) {
  unsigned mask = 0;
  if (macModifiers & controlKey) {
    mask |= ControlMask;
  }
  if (macModifiers & optionKey) {
    mask |= Mod1Mask;
  }
  if (macModifiers & shiftKey) {
    mask |= ShiftMask;
  }
  if (macModifiers & cmdKey) {
    mask |= Mod4Mask;
  }
  return mask;
}

std::unique_ptr<X11GlobalHotKey> X11GlobalHotKey::open(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) {
    return nullptr;
  }
  return std::unique_ptr<X11GlobalHotKey>(new X11GlobalHotKey(display));
}

X11GlobalHotKey::X11GlobalHotKey(Display* display) : display_(display) {
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11GlobalHotKey::~X11GlobalHotKey() {
  notifier_.reset();
  for (const auto& [id, grab] : grabs_) {
    ungrab(grab.keycode, grab.modifiers);
  }
  XCloseDisplay(display_);
}

bool X11GlobalHotKey::registerHotKey(uint32_t id, uint32_t keyCode, uint32_t modifiers) {
  const int keycode = x11KeyCode(keyCode);
  if (keycode == 0 || grabs_.count(id)) {
    return false;
  }
  const unsigned mask = x11Modifiers(modifiers);
  Window root = DefaultRootWindow(display_);

  XSync(display_, False);
  grabRefused = false;
  auto previous = XSetErrorHandler(recordGrabError);
  for (unsigned variant : lockVariants) {
    XGrabKey(display_, keycode, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(display_, False);
  XSetErrorHandler(previous);

  if (grabRefused) {
    ungrab(keycode, mask);
    return false;
  }
  grabs_[id] = Grab{keycode, mask, false};
  return true;
}

void X11GlobalHotKey::unregisterHotKey(uint32_t id) {
  auto it = grabs_.find(id);
  if (it == grabs_.end()) {
    return;
  }
  ungrab(it->second.keycode, it->second.modifiers);
  grabs_.erase(it);
}

void X11GlobalHotKey::ungrab(int keycode, unsigned modifiers) {
  Window root = DefaultRootWindow(display_);
  auto previous = XSetErrorHandler(recordGrabError);
  for (unsigned variant : lockVariants) {
    XUngrabKey(display_, keycode, modifiers | variant, root);
  }
  XSync(display_, False);
  XSetErrorHandler(previous);
}

void X11GlobalHotKey::readEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != KeyPress && event.type != KeyRelease) {
      continue;
    }
    const auto& key = event.xkey;
    for (auto& [id, grab] : grabs_) {
      if (static_cast<int>(key.keycode) != grab.keycode) {
        continue;
      }
      // The modifiers may already be up when the key is released.
      if (event.type == KeyRelease) {
        grab.down = false;
      } else if (!grab.down && (key.state & chordMask) == grab.modifiers) {
        grab.down = true;
        if (onPressed) {
          onPressed(id);
        }
      }
    }
  }
}

}  // namespace oskavel

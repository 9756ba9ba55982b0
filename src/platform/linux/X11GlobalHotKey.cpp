/*
 * Registers chords as passive key grabs on the root window and turns the key events that follow
 * into onPressed calls. registerHotKey() records each granted chord in grabs_ under its id;
 * readEvents(), run when the connection's socket has data, looks events up there. Xlib reports a
 * refused grab only through a process-wide error handler, so grabbing and ungrabbing swap in their
 * own and wait for the server before restoring the old one.
 */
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
// X matches a grab's modifiers exactly, so each lock state needs a grab of its own.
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

int X11GlobalHotKey::x11KeyCode(uint32_t linuxKeyCode) {
  // X keycodes run from 8 to 255: evdev codes 1 to 247.
  constexpr uint32_t evdevOffset = 8;
  constexpr uint32_t lastX11KeyCode = 255;
  // Compared before the offset is added, so a huge code cannot wrap round. Code 30 gives 38 and
  // 247 gives 255, while 248 gives 0.
  if (linuxKeyCode == 0 || linuxKeyCode > lastX11KeyCode - evdevOffset) {
    return 0;
  }
  return static_cast<int>(linuxKeyCode + evdevOffset);
}

unsigned X11GlobalHotKey::x11Modifiers(HotKeyModifiers modifiers) {
  unsigned mask = 0;
  if (modifiers.ctrl) {
    mask |= ControlMask;
  }
  if (modifiers.alt) {
    mask |= Mod1Mask;
  }
  if (modifiers.shift) {
    mask |= ShiftMask;
  }
  if (modifiers.super) {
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
  // Without this, auto-repeat sends a release before each repeated press, which would clear `down`
  // and count every repeat as a new press.
  XkbSetDetectableAutoRepeat(display_, True, &supported);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

X11GlobalHotKey::~X11GlobalHotKey() {
  // The notifier goes first, as it watches the descriptor that XCloseDisplay closes.
  notifier_.reset();
  for (const auto& [id, grab] : grabs_) {
    ungrab(grab.keycode, grab.modifiers);
  }
  XCloseDisplay(display_);
}

bool X11GlobalHotKey::registerHotKey(uint32_t id, uint32_t keyCode, HotKeyModifiers modifiers) {
  const int keycode = x11KeyCode(keyCode);
  // An id already in use is refused; it must be unregistered before it can take another chord.
  if (keycode == 0 || grabs_.count(id)) {
    return false;
  }
  const unsigned mask = x11Modifiers(modifiers);
  Window root = DefaultRootWindow(display_);

  // Delivers errors of earlier requests to the old handler, so that they are not taken for a
  // refused grab.
  XSync(display_, False);
  grabRefused = false;
  auto previous = XSetErrorHandler(recordGrabError);
  for (unsigned variant : lockVariants) {
    XGrabKey(display_, keycode, mask | variant, root, False, GrabModeAsync, GrabModeAsync);
  }
  // Waits until the server has answered all the grabs, while the recording handler is still in
  // place.
  XSync(display_, False);
  XSetErrorHandler(previous);

  if (grabRefused) {
    // Some lock variants may have been granted before another was refused; none may stay behind.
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
  // Xlib can read several events from the socket at once, and those left in its queue would not
  // wake the notifier again.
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
        // Lock bits are masked out of the state first: Ctrl with NumLock on arrives as ControlMask
        // | Mod2Mask and is compared as ControlMask. `down` holds back repeats until the release.
        grab.down = true;
        if (onPressed) {
          onPressed(id);
        }
      }
    }
  }
}

}  // namespace oskavel

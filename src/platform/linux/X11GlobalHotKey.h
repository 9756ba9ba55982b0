#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/GlobalHotKey.h"

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace oskavel {

// Hot keys grabbed on the X11 root window through a connection of their own, read
// on the main thread's event loop. Grabs every NumLock and CapsLock variant of a
// chord, and reports one press per physical press (auto-repeat is not a press).
class X11GlobalHotKey : public GlobalHotKey {
 public:
  // None when no X display can be opened (Wayland without X, or no display at all).
  static std::unique_ptr<X11GlobalHotKey> open(const std::string& displayName = {});
  ~X11GlobalHotKey() override;

  bool registerHotKey(uint32_t id, uint32_t keyCode, HotKeyModifiers modifiers) override;
  void unregisterHotKey(uint32_t id) override;

  // The X keycode of a Linux key code (X servers number keys as evdev does, plus 8);
  // 0 for a code X cannot name.
  static int x11KeyCode(uint32_t linuxKeyCode);
  // The X modifier mask: Control, Mod1 (Alt), Shift, Mod4 (Super).
  static unsigned x11Modifiers(HotKeyModifiers modifiers);

 private:
  explicit X11GlobalHotKey(Display* display);
  void readEvents();
  void ungrab(int keycode, unsigned modifiers);

  struct Grab {
    int keycode = 0;
    unsigned modifiers = 0;
    bool down = false;
  };

  Display* display_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<uint32_t, Grab> grabs_;
};

}  // namespace oskavel

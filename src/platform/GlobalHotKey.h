#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace oskavel {

// The modifier keys held with a hot key's key.
struct HotKeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  auto operator<=>(const HotKeyModifiers&) const = default;
};

// System-wide keyboard shortcuts, whichever application is in front. A chord is a
// Linux key code (a KEY_* code of <linux/input-event-codes.h>, naming a key position,
// not a letter of the current layout) with its modifiers.
class GlobalHotKey {
 public:
  virtual ~GlobalHotKey() = default;

  // Grabs the chord under `id`; false when the desktop refuses it (taken by another
  // client, a key it cannot grab, or no way to grab keys at all).
  virtual bool registerHotKey(uint32_t id, uint32_t keyCode, HotKeyModifiers modifiers) = 0;
  virtual void unregisterHotKey(uint32_t id) = 0;

  // Called on the main thread once per press of a registered chord.
  std::function<void(uint32_t id)> onPressed;
};

}  // namespace oskavel

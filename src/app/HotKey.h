#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <linux/input-event-codes.h>

#include "platform/GlobalHotKey.h"

namespace oskavel {

class HotKey;

// The registered hot keys of the process and the one handler that dispatches their
// presses. Lives on the main thread; a registered hot key is kept for its lifetime.
class HotKeys {
 public:
  explicit HotKeys(GlobalHotKey* backend);

  // Registers the chord and keeps the hot key; none when the desktop refuses it (the
  // identifier stays used).
  // `keyCode` is a Linux key code (KEY_*).
  std::shared_ptr<HotKey> make(uint32_t keyCode, HotKeyModifiers modifiers,
                               std::function<void()> action);

  bool handlerInstalled() const { return installed_; }

 private:
  friend class HotKey;
  void pressed(uint32_t id);

  GlobalHotKey* backend_;
  std::map<uint32_t, std::shared_ptr<HotKey>> handlers_;
  bool installed_ = false;
  uint32_t nextID_ = 1;
};

// One system-wide shortcut whose action runs on the main thread, whichever
// application is in front.
class HotKey {
 public:
  // Ctrl+Alt+R.
  static constexpr uint32_t recenterKeyCode = KEY_R;
  static constexpr HotKeyModifiers recenterModifiers{.ctrl = true, .alt = true};

  HotKey(GlobalHotKey* backend, std::function<void()> action);
  ~HotKey();
  HotKey(const HotKey&) = delete;
  HotKey& operator=(const HotKey&) = delete;

  // The registration's identifier; none before registration and when it failed.
  std::optional<uint32_t> ref() const { return ref_; }

 private:
  friend class HotKeys;
  GlobalHotKey* backend_;
  std::optional<uint32_t> ref_;
  std::function<void()> action_;
};

}  // namespace oskavel

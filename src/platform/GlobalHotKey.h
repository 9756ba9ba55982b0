#pragma once

#include <cstdint>
#include <functional>

namespace oskavel {

// System-wide keyboard shortcuts, whichever application is in front. Key codes and
// modifiers are given as the classic Mac virtual key codes and modifier bits, so
// callers name a chord the same way on every desktop.
class GlobalHotKey {
 public:
  static constexpr uint32_t controlKey = 0x1000;
  static constexpr uint32_t optionKey = 0x0800;
  static constexpr uint32_t shiftKey = 0x0200;
  static constexpr uint32_t cmdKey = 0x0100;

  virtual ~GlobalHotKey() = default;

  // Grabs the chord under `id`; false when the desktop refuses it (taken by another
  // client, or no way to grab keys at all).
  virtual bool registerHotKey(uint32_t id, uint32_t keyCode, uint32_t modifiers) = 0;
  virtual void unregisterHotKey(uint32_t id) = 0;

  // Called on the main thread once per press of a registered chord.
  std::function<void(uint32_t id)> onPressed;
};

}  // namespace oskavel

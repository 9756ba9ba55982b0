#pragma once

#include <map>
#include <set>
#include <utility>

#include "platform/GlobalHotKey.h"

namespace oskavel {

// A hot-key backend for tests: chords in `taken` are refused, `press` plays a press.
class ManualHotKey : public GlobalHotKey {
 public:
  using Chord = std::pair<uint32_t, HotKeyModifiers>;

  bool registerHotKey(uint32_t id, uint32_t keyCode, HotKeyModifiers modifiers) override {
    if (taken.count({keyCode, modifiers})) {
      return false;
    }
    registered[id] = {keyCode, modifiers};
    return true;
  }
  void unregisterHotKey(uint32_t id) override { registered.erase(id); }

  void press(uint32_t id) {
    if (onPressed) {
      onPressed(id);
    }
  }

  std::set<Chord> taken;
  std::map<uint32_t, Chord> registered;
};

}  // namespace oskavel

#pragma once

#include <map>
#include <set>
#include <utility>

#include "platform/GlobalHotKey.h"

namespace oskavel {

// A hot-key backend for tests: chords in `taken` are refused, `press` plays a press.
class ManualHotKey : public GlobalHotKey {
 public:
  bool registerHotKey(uint32_t id, uint32_t keyCode, uint32_t modifiers) override {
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

  std::set<std::pair<uint32_t, uint32_t>> taken;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> registered;
};

}  // namespace oskavel

#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"

namespace oskavel {

// One element of a scripted tree.
struct ScriptedElement {
  AccessibleRole role = AccessibleRole::other;
  bool verticalBar = false;
  bool horizontalBar = false;
  std::vector<std::string> actions;
  std::optional<pid_t> pid;
};

// An accessibility service over a scripted chain of elements: `chain[0]` is the
// element at every point, each next one its parent; the last has no parent.
class ScriptedAccessibility final : public Accessibility {
 public:
  bool isTrusted() override { return trusted; }
  std::optional<std::vector<WindowRect>> ownWindows() override { return windows; }
  std::unique_ptr<AccessibleElement> elementAt(float x, float y) override;

  bool trusted = true;
  std::optional<std::vector<WindowRect>> windows = std::vector<WindowRect>{};
  std::vector<ScriptedElement> chain;
  // Runs on every role read, e.g. to move a fake clock on.
  std::function<void()> onRoleRead;
  std::atomic<int> hitTests{0};
};

}  // namespace oskavel

#include "support/platform/ScriptedAccessibility.h"

namespace oskavel {

namespace {

class Element final : public AccessibleElement {
 public:
  Element(ScriptedAccessibility& owner, size_t index) : owner_(owner), index_(index) {}

  AccessibleRole role() override {
    if (owner_.onRoleRead) {
      owner_.onRoleRead();
    }
    return info().role;
  }
  bool hasVerticalScrollBar() override { return info().verticalBar; }
  bool hasHorizontalScrollBar() override { return info().horizontalBar; }
  std::vector<std::string> actionNames() override { return info().actions; }
  std::unique_ptr<AccessibleElement> parent() override {
    if (index_ + 1 >= owner_.chain.size()) {
      return nullptr;
    }
    return std::make_unique<Element>(owner_, index_ + 1);
  }
  std::optional<pid_t> processId() override { return info().pid; }

 private:
  const ScriptedElement& info() const { return owner_.chain[index_]; }

  ScriptedAccessibility& owner_;
  size_t index_;
};

}  // namespace

std::unique_ptr<AccessibleElement> ScriptedAccessibility::elementAt(float, float) {
  ++hitTests;
  if (chain.empty()) {
    return nullptr;
  }
  return std::make_unique<Element>(*this, 0);
}

}  // namespace oskavel

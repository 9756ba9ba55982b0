#pragma once

#include <cstdint>

#include "platform/InterfaceWatch.h"

namespace oskavel {

// Interface changes that a test announces, or a watch that follows none.
class ManualInterfaceWatch : public InterfaceWatch {
 public:
  explicit ManualInterfaceWatch(bool watching = true) : watching_(watching) {}

  bool watching() const override { return watching_; }
  uint64_t changes() const override { return changes_; }

  void change() { ++changes_; }
  void stopWatching() { watching_ = false; }

 private:
  bool watching_;
  uint64_t changes_ = 0;
};

}  // namespace oskavel

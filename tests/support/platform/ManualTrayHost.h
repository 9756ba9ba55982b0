#pragma once

#include "platform/TrayHost.h"

namespace oskavel {

// A tray host the test brings and takes away.
class ManualTrayHost final : public TrayHost {
 public:
  explicit ManualTrayHost(bool present = false) : present_(present) {}
  bool available() const override { return present_; }

  void set(bool present) {
    present_ = present;
    if (onChange) {
      onChange();
    }
  }

 private:
  bool present_;
};

}  // namespace oskavel

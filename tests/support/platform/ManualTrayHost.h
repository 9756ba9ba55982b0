#pragma once

#include "platform/TrayHost.h"

namespace oskavel {

// A tray host the test brings and takes away; made unsettled, it has not answered
// yet until `settle`.
class ManualTrayHost final : public TrayHost {
 public:
  explicit ManualTrayHost(bool present = false, bool settled = true)
      : present_(present), settled_(settled) {}
  bool available() const override { return present_; }
  bool settled() const override { return settled_; }

  void set(bool present) {
    present_ = present;
    if (onChange) {
      onChange();
    }
  }
  // The first answer: the tray is there or not.
  void settle(bool present) {
    settled_ = true;
    set(present);
  }

 private:
  bool present_;
  bool settled_;
};

}  // namespace oskavel

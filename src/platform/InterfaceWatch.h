#pragma once

#include <cstdint>

namespace oskavel {

// Tells when this machine's network interfaces or their addresses may have changed,
// so that what was read of them can be kept until then.
class InterfaceWatch {
 public:
  virtual ~InterfaceWatch() = default;
  // False when changes cannot be followed: every read must then ask afresh.
  virtual bool watching() const = 0;
  // How many changes were seen so far; a read made at one count holds while it stays.
  virtual uint64_t changes() const = 0;
};

}  // namespace oskavel

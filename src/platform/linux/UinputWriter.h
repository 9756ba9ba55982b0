#pragma once

#include <cstdint>

namespace oskavel {

// The event stream of one uinput device: type, code and value as the kernel takes
// them (<linux/input-event-codes.h>).
class UinputWriter {
 public:
  virtual ~UinputWriter() = default;
  virtual void write(uint16_t type, uint16_t code, int32_t value) = 0;
};

}  // namespace oskavel

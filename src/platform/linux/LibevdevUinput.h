#pragma once

#include <memory>
#include <string>

#include "platform/linux/UinputWriter.h"

struct libevdev;
struct libevdev_uinput;

namespace oskavel {

// A uinput device made with libevdev, with the capabilities of UinputPoster. The
// device goes (and the kernel releases its held keys) when the object goes.
class LibevdevUinput final : public UinputWriter {
 public:
  struct Opened {
    std::unique_ptr<LibevdevUinput> device;
    int error = 0;  // errno when the device could not be made
  };
  static Opened create();
  // What to tell the user for a failure of create().
  static std::string explain(int error);

  ~LibevdevUinput() override;
  LibevdevUinput(const LibevdevUinput&) = delete;
  LibevdevUinput& operator=(const LibevdevUinput&) = delete;

  void write(uint16_t type, uint16_t code, int32_t value) override;

 private:
  LibevdevUinput(libevdev* device, libevdev_uinput* uinput) : device_(device), uinput_(uinput) {}
  libevdev* device_;
  libevdev_uinput* uinput_;
};

}  // namespace oskavel

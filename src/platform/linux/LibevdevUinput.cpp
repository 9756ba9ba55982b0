#include "platform/linux/LibevdevUinput.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/UinputPoster.h"

namespace oskavel {

LibevdevUinput::Opened LibevdevUinput::create() {
  libevdev* device = libevdev_new();
  if (device == nullptr) {
    return {nullptr, ENOMEM};
  }
  libevdev_set_name(device, UinputPoster::deviceName);
  libevdev_set_id_bustype(device, BUS_VIRTUAL);
  for (const auto& [type, code] : UinputPoster::capabilities()) {
    libevdev_enable_event_code(device, type, code, nullptr);
  }
  libevdev_uinput* uinput = nullptr;
  int result = libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
  if (result != 0) {
    libevdev_free(device);
    return {nullptr, -result};
  }
  return {std::unique_ptr<LibevdevUinput>(new LibevdevUinput(device, uinput)), 0};
}

std::string LibevdevUinput::explain(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "/dev/uinput is not writable: install Oskavel's udev rule "
             "(60-oskavel-uinput.rules) and log in again.";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "/dev/uinput is missing: load the uinput module (modprobe uinput).";
    default:
      return std::string("The virtual input device could not be made: ") + std::strerror(error);
  }
}

LibevdevUinput::~LibevdevUinput() {
  libevdev_uinput_destroy(uinput_);
  libevdev_free(device_);
}

void LibevdevUinput::write(uint16_t type, uint16_t code, int32_t value) {
  // A failed write drops the event; nothing above can do better.
  libevdev_uinput_write_event(uinput_, type, code, value);
}

}  // namespace oskavel

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace oskavel {

// Notices serial devices as they appear, so that the search for the chair need not
// wait for its next round: an inotify watch on the folder where their nodes show
// up. A node counts when it is created or moved in, and again when its attributes
// change, because udev gives a new node its group and mode only after the kernel
// has made it, and until then it cannot be opened.
class SerialDeviceWatch {
 public:
  // Watches `folder`; without inotify or without the folder it reports nothing and
  // its descriptor is -1.
  explicit SerialDeviceWatch(const std::filesystem::path& folder);
  ~SerialDeviceWatch();
  SerialDeviceWatch(const SerialDeviceWatch&) = delete;
  SerialDeviceWatch& operator=(const SerialDeviceWatch&) = delete;

  // Polls readable while changes are waiting to be taken.
  int fd() const { return fd_; }
  // The paths (folder and name) created, moved in or changed since the last call,
  // in the order seen; empty when nothing happened. Never blocks.
  std::vector<std::string> takeChanges();

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace oskavel

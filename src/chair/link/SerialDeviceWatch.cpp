/*
 * Puts an inotify watch on one folder and turns its queued events into a list of distinct paths.
 * The descriptor doubles as the state: -1 means that setting up the watch failed or no folder was
 * given, and takeChanges then returns an empty list.
 */
#include "chair/link/SerialDeviceWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace oskavel {

namespace {

constexpr uint32_t watchedEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB;

}  // namespace

SerialDeviceWatch::SerialDeviceWatch(const std::filesystem::path& folder) : folder_(folder) {
  if (folder.empty()) {
    return;
  }
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    return;
  }
  if (::inotify_add_watch(fd_, folder.c_str(), watchedEvents | IN_ONLYDIR) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

SerialDeviceWatch::~SerialDeviceWatch() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::vector<std::string> SerialDeviceWatch::takeChanges() {
  std::vector<std::string> changed;
  if (fd_ < 0) {
    return changed;
  }
  alignas(inotify_event) char buffer[4096];
  while (true) {
    // The descriptor is non-blocking, so reading on until it fails empties the queue without
    // waiting.
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return changed;  // drained (EAGAIN), or the watch is broken: nothing more to tell
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      // Stepping on before the checks lets a skipped record still move the loop forward.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      if (event.len == 0 || at > n || (event.mask & watchedEvents) == 0) {
        continue;  // the folder itself, a torn record or the queue's overflow notice
      }
      // The name is padded with null bytes up to event.len, so its real length has to be measured.
      std::string path = (folder_ / std::string(name, ::strnlen(name, event.len))).string();
      if (std::find(changed.begin(), changed.end(), path) == changed.end()) {
        changed.push_back(std::move(path));
      }
    }
  }
}

}  // namespace oskavel

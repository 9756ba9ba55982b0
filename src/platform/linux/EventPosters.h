#pragma once

#include <memory>
#include <string>

#include "platform/EventPoster.h"
#include "platform/linux/XTestGuard.h"

namespace oskavel {

// The poster chosen at start-up: uinput when /dev/uinput can be opened for writing,
// else XTest when an X display is open, else none. `problem` says why uinput was
// not used (empty when it was). An XTest poster is guarded by `xtestGuard` when given.
struct EventPosterChoice {
  std::shared_ptr<EventPoster> poster;
  std::string problem;
};

EventPosterChoice chooseEventPoster(const std::optional<XTestGuard::Program>& xtestGuard);

}  // namespace oskavel

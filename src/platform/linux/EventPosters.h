#pragma once

#include <memory>
#include <string>

#include "platform/EventPoster.h"

namespace oskavel {

// The poster chosen at start-up: uinput when /dev/uinput can be opened for writing,
// else XTest when an X display is open, else none. `problem` says why uinput was
// not used (empty when it was).
struct EventPosterChoice {
  std::shared_ptr<EventPoster> poster;
  std::string problem;
};

EventPosterChoice chooseEventPoster();

}  // namespace oskavel

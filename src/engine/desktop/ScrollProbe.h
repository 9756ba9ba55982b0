#pragma once

#include "engine/core/InputSink.h"

namespace oskavel {

// Which scroll axes the thing under a point can use.
struct ScrollAxes {
  bool vertical = true;
  bool horizontal = true;
  bool operator==(const ScrollAxes&) const = default;
};

// Answers at once, never waiting for another application.
class ScrollProbe {
 public:
  virtual ~ScrollProbe() = default;
  virtual ScrollAxes scrollable(Point at) = 0;
};

}  // namespace oskavel

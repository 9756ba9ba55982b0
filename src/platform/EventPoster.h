#pragma once

#include <cstdint>
#include <optional>

namespace oskavel {

// The rectangle the pointer may reach: both corners inclusive, in the desktop's
// pixel coordinates (origin top-left, y downward).
struct DisplayBounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const DisplayBounds&) const = default;
};

struct PointerPosition {
  double x = 0, y = 0;
  bool operator==(const PointerPosition&) const = default;
};

enum class PointerButton { left, right };

// Wheel units as Linux counts them: 120 per notch, vertical positive away from the
// user (content moves down), horizontal positive to the right. `notches` are the
// whole clicks that the hi-res amounts completed, for clients that read only those.
struct WheelMotion {
  int32_t verticalHiRes = 0;
  int32_t horizontalHiRes = 0;
  int32_t verticalNotches = 0;
  int32_t horizontalNotches = 0;
  bool operator==(const WheelMotion&) const = default;
};

// Synthetic input into the desktop's event stream: the few primitives the event
// poster needs, one backend per way of reaching the desktop. Keys are Linux evdev
// codes (<linux/input-event-codes.h>), so they name key positions, not letters of
// the current layout. Calls are not made concurrently (the caller serialises them).
class EventPoster {
 public:
  virtual ~EventPoster() = default;

  // "uinput", "xtest" or "none".
  virtual const char* backendName() const = 0;
  // Whether posted events reach the desktop at all; false for "none".
  virtual bool canPost() const = 0;

  // The union of the monitors; none when the backend cannot tell.
  virtual std::optional<DisplayBounds> screenBounds() = 0;
  // The pointer's position; none when the backend cannot tell.
  virtual std::optional<PointerPosition> cursor() = 0;
  // Moves the pointer to (x, y), which is (dx, dy) away from where it was. Backends
  // that can only move relatively post (dx, dy); absolute ones post (x, y).
  virtual void movePointer(double x, double y, int32_t dx, int32_t dy) = 0;
  virtual void button(PointerButton button, bool down) = 0;
  virtual void wheel(const WheelMotion& motion) = 0;
  virtual void key(uint16_t evdevCode, bool down) = 0;
};

}  // namespace oskavel

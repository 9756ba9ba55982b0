#include "support/platform/RecordingPoster.h"

namespace oskavel {

namespace {

std::string number(double value) {
  std::string text = std::to_string(value);
  // Whole values read better without the fraction ("10", not "10.000000").
  while (!text.empty() && text.back() == '0') {
    text.pop_back();
  }
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  return text;
}

}  // namespace

void RecordingPoster::movePointer(double x, double y, int32_t dx, int32_t dy) {
  calls.push_back("move " + number(x) + " " + number(y) + " " + std::to_string(dx) + " " +
                  std::to_string(dy));
}

void RecordingPoster::button(PointerButton which, bool down) {
  calls.push_back(std::string("button ") + (which == PointerButton::left ? "left" : "right") +
                  (down ? " down" : " up"));
}

void RecordingPoster::wheel(const WheelMotion& motion) {
  wheels.push_back(motion);
  calls.push_back("wheel " + std::to_string(motion.verticalHiRes) + " " +
                  std::to_string(motion.horizontalHiRes) + " " +
                  std::to_string(motion.verticalNotches) + " " +
                  std::to_string(motion.horizontalNotches));
}

void RecordingPoster::key(uint16_t evdevCode, bool down) {
  calls.push_back("key " + std::to_string(evdevCode) + (down ? " down" : " up"));
}

}  // namespace oskavel

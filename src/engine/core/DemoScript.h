#pragma once

#include <array>
#include <string_view>

namespace oskavel::DemoScript {

// One named pose of the demonstration, eased into from the previous one and then held.
struct Step {
  std::string_view name;
  double pitch = 0;   // forward lean of both shells, degrees
  double yaw = 0;     // swing of both shells to the same side
  double spread = 0;  // legs opened (+) or closed (-): right yaw gains it, left loses it
  double turn = 0;    // seat turn, which both shells' yaw follows in full
  double ease = 0;    // seconds from the previous pose to this one
  double hold = 0;    // seconds this pose is then held

  constexpr double duration() const { return ease + hold; }
};

inline constexpr std::array<Step, 16> steps{{
    {"Sitting still", 0, 0, 0, 0, 0, 2.5},
    {"Leaning forward (scroll down)", 20, 0, 0, 0, 1.2, 2.5},
    {"Sitting still", 0, 0, 0, 0, 1.0, 1.0},
    {"Leaning back (scroll up)", -16, 0, 0, 0, 1.2, 2.5},
    {"Sitting still", 0, 0, 0, 0, 1.0, 1.0},
    {"Turning the seat right (scroll sideways)", 0, 0, 0, 16, 1.2, 2.0},
    {"Turning the seat left (scroll sideways)", 0, 0, 0, -16, 2.0, 2.0},
    {"Sitting still", 0, 0, 0, 0, 1.0, 1.0},
    {"Swinging right (rotate)", 0, 23, 0, 0, 1.2, 2.0},
    {"Swinging left (rotate)", 0, -23, 0, 0, 2.0, 2.0},
    {"Sitting still", 0, 0, 0, 0, 1.0, 1.0},
    {"Opening legs (zoom in)", 0, 0, 12, 0, 0.6, 0.8},
    {"Closing legs (zoom out)", 0, 0, -12, 0, 1.0, 0.8},
    {"Sitting still", 0, 0, 0, 0, 0.6, 1.5},
    {"Tilting just short of the edge (nothing happens)", 13, 0, 0, 0, 1.0, 2.0},
    {"Sitting still", 0, 0, 0, 0, 1.0, 1.0},
}};

// The sum of all step durations: 42.6 seconds.
constexpr double cycleLength() {
  double total = 0;
  for (const Step& step : steps) {
    total += step.duration();
  }
  return total;
}

struct ScriptPose {
  std::array<double, 7> angles{};  // in OskavelFrame order
  std::string_view step;           // the current step's name (static text)
};

// The pose t seconds after the demo started; the script repeats every cycleLength().
ScriptPose pose(double t);

}  // namespace oskavel::DemoScript

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace oskavel {

// The usage the chair controller gathered since it was last asked.
struct UsageFigures {
  double live = 0;    // seconds with a live chair link
  double moving = 0;  // seconds in which the engine's output moved
  double game = 0;    // seconds in which a game was playing
  int64_t steps = 0;
  double meters = 0;
  std::optional<std::string> serial;  // none without a known chair, and in demo mode
  bool operator==(const UsageFigures&) const = default;
};

// Where the usage heartbeat drains its figures from; the application hands it the
// chair controller, so the usage service does not depend on the chair subsystem.
class UsageSource {
 public:
  virtual ~UsageSource() = default;
  // The figures since the previous call; the counters start again from zero.
  virtual UsageFigures takeUsage() = 0;
  // The identifier of the step estimator in use, stored with the activity.
  virtual std::string stepEstimatorID() = 0;
};

// One heartbeat's figures as activity tracking records them.
struct ActivityFigures {
  double connected = 0;
  double active = 0;
  double game = 0;
  int64_t steps = 0;
  double meters = 0;
  std::optional<std::string> serial;
  std::string estimator;
  std::chrono::system_clock::time_point now;
  bool operator==(const ActivityFigures&) const = default;
};

// Activity tracking's intake, wired by the application; called on the main thread on
// every heartbeat, also with all figures zero.
using ActivityRecorder = std::function<void(const ActivityFigures&)>;

}  // namespace oskavel

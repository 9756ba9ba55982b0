#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "engine/desktop/ScrollProbe.h"
#include "engine/desktop/SerialQueue.h"
#include "platform/Accessibility.h"

namespace oskavel {

// Tells the event poster whether the thing under a point can scroll vertically and
// horizontally. Answers at once from a one-point cache; the accessibility work runs
// on its own queue, one probe at a time, and whatever it does not know it answers
// as "both may scroll".
class ScrollTarget final : public ScrollProbe {
 public:
  // Seconds on a monotonic clock.
  using Clock = std::function<double()>;
  static double uptime();

  // Without a queue the probe gets its own thread ("oskavel.scroll-target").
  explicit ScrollTarget(std::shared_ptr<Accessibility> accessibility,
                        std::shared_ptr<TaskQueue> queue = nullptr, Clock clock = uptime);
  ~ScrollTarget() override;
  ScrollTarget(const ScrollTarget&) = delete;
  ScrollTarget& operator=(const ScrollTarget&) = delete;

  ScrollAxes scrollable(Point at) override;

  // One probe of the point: the walk from the element at the point up its parents.
  static ScrollAxes probe(Accessibility& accessibility, Point at, const Clock& clock);

  static constexpr double cacheLifetime = 0.25;
  static constexpr double walkTimeLimit = 0.2;
  static constexpr int walkElementLimit = 40;
  static constexpr double ownWindowMargin = 2;

 private:
  struct State;
  static void runProbe(const std::weak_ptr<State>& weak, Point at);

  std::shared_ptr<State> state_;
  std::shared_ptr<TaskQueue> queue_;
};

}  // namespace oskavel

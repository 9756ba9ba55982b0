#include "engine/desktop/ScrollTarget.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace oskavel {

struct ScrollTarget::State {
  std::shared_ptr<Accessibility> accessibility;  // used on the queue only
  Clock clock;
  std::mutex lock;  // guards the four fields below
  Point cachedAt{std::numeric_limits<double>::quiet_NaN(),
                 std::numeric_limits<double>::quiet_NaN()};
  double cachedTime = 0;
  ScrollAxes cached{true, true};
  bool busy = false;
};

double ScrollTarget::uptime() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ScrollTarget::ScrollTarget(std::shared_ptr<Accessibility> accessibility,
                           std::shared_ptr<TaskQueue> queue, Clock clock)
    : state_(std::make_shared<State>()), queue_(std::move(queue)) {
  state_->accessibility = std::move(accessibility);
  state_->clock = std::move(clock);
  if (!queue_) {
    queue_ = std::make_shared<SerialQueue>("oskavel.scroll-target");
  }
}

ScrollTarget::~ScrollTarget() {
  // A queued probe holds the state weakly: once it is gone the probe stops unstored.
  state_.reset();
}

ScrollAxes ScrollTarget::scrollable(Point at) {
  double now = state_->clock();
  bool queue = false;
  ScrollAxes answer{true, true};
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    // NaN never equals anything, so nothing matches before the first answer.
    bool samePoint = state_->cachedAt.x == at.x && state_->cachedAt.y == at.y;
    if (samePoint && now - state_->cachedTime < cacheLifetime) {
      return state_->cached;
    }
    if (!state_->busy) {
      state_->busy = true;
      queue = true;
    }
    if (samePoint) {
      answer = state_->cached;
    }
  }
  if (queue) {
    std::weak_ptr<State> weak = state_;
    queue_->post([weak, at] { runProbe(weak, at); });
  }
  return answer;
}

void ScrollTarget::runProbe(const std::weak_ptr<State>& weak, Point at) {
  std::shared_ptr<State> state = weak.lock();
  if (!state) {
    return;
  }
  ScrollAxes answer =
      state->accessibility ? probe(*state->accessibility, at, state->clock) : ScrollAxes{};
  double now = state->clock();
  std::lock_guard<std::mutex> guard(state->lock);
  state->cached = answer;
  state->cachedAt = at;
  state->cachedTime = now;
  state->busy = false;
}

ScrollAxes ScrollTarget::probe(Accessibility& accessibility, Point at, const Clock& clock) {
  const ScrollAxes unknown{true, true};
  if (!accessibility.isTrusted()) {
    return unknown;
  }
  // Our own windows (the Settings pad, menus) are never probed.
  auto windows = accessibility.ownWindows();
  if (!windows) {
    return unknown;
  }
  for (const WindowRect& window : *windows) {
    if (at.x >= window.x - ownWindowMargin && at.x < window.x + window.width + ownWindowMargin &&
        at.y >= window.y - ownWindowMargin && at.y < window.y + window.height + ownWindowMargin) {
      return unknown;
    }
  }
  double start = clock();
  std::unique_ptr<AccessibleElement> element =
      accessibility.elementAt(static_cast<float>(at.x), static_cast<float>(at.y));
  if (!element) {
    return unknown;
  }
  if (auto pid = element->processId(); pid && *pid == ::getpid()) {
    return unknown;
  }
  bool vertical = false;
  bool horizontal = false;
  for (int looked = 1;; ++looked) {
    if (clock() - start > walkTimeLimit) {
      return unknown;
    }
    AccessibleRole role = element->role();
    if (looked == 1 && (role == AccessibleRole::none || role == AccessibleRole::window ||
                        role == AccessibleRole::unknown)) {
      return unknown;
    }
    switch (role) {
      case AccessibleRole::scrollArea: {
        bool hasVertical = element->hasVerticalScrollBar();
        bool hasHorizontal = element->hasHorizontalScrollBar();
        if (!hasVertical && !hasHorizontal) {
          return unknown;
        }
        vertical = vertical || hasVertical;
        horizontal = horizontal || hasHorizontal;
        break;
      }
      case AccessibleRole::scrollBar:
      case AccessibleRole::webArea:
        return unknown;
      case AccessibleRole::window:
      case AccessibleRole::application:
        // The only way to learn that an axis cannot scroll: the walk reached the top
        // after seeing one that can. Having seen none says nothing: toolkits such as
        // Qt expose their scrolling views without scroll areas or scroll actions, and
        // answering "neither" there would stop all scrolling in them.
        if (!vertical && !horizontal) {
          return unknown;
        }
        return {vertical, horizontal};
      default:
        for (const std::string& action : element->actionNames()) {
          if (action == "AXScrollDownByPage" || action == "AXScrollUpByPage") {
            vertical = true;
          } else if (action == "AXScrollLeftByPage" || action == "AXScrollRightByPage") {
            horizontal = true;
          }
        }
        break;
    }
    std::unique_ptr<AccessibleElement> parent = element->parent();
    if (!parent || looked == walkElementLimit) {
      return unknown;
    }
    element = std::move(parent);
  }
}

}  // namespace oskavel

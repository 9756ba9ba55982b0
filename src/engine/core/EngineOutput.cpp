// The output tick for the scroll and mouse modes, the scroll pad, the edges and the
// release of everything the engine holds on its sink.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SettingsLookup.h"

namespace oskavel {

using namespace settings_lookup;

namespace {

// Takes the whole part of a carry. A carry that is not finite or too large for the
// integer it becomes (reachable only with absurd settings) is dropped: the carry is
// cleared and nothing is posted for it. The bound keeps a negation in range too.
int64_t takeWhole(double& carry) {
  constexpr double limit = 9223372036854775808.0;  // 2^63
  // Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2, and the remainder keeps its sign.
  double whole = std::trunc(carry);
  if (!std::isfinite(whole) || whole <= -limit || whole >= limit) {
    carry = 0;
    return 0;
  }
  // The carry is left unchanged here; the caller must subtract what it takes, or the same amount
  // would be posted again on the next tick.
  return static_cast<int64_t>(whole);
}

// The share of a lean o beyond its edge, over a ramp (a ramp of 0.5 or less acts as 0.5).
double overRamp(double o, double ramp) {
  // A lean 6 beyond its edge with a ramp of 15 gives 0.4. The floor also keeps a ramp of 0 from
  // dividing by zero.
  double q = ramp <= 0.5 ? o * 2 : o / ramp;
  return std::min(q, 1.0);
}

}  // namespace

// Does nothing until handle has filled values_, and again after recenter has cleared it. The
// locked pointer keeps the sink alive for the whole tick.
void Engine::tick(double dt) {
  std::shared_ptr<InputSink> out = sink.lock();
  if (!out || isMuted_ || values_.empty()) {
    return;
  }
  switch (mode_) {
    case Mode::scroll:
      tickScroll(*out, dt);
      tickRotate(*out, dt);
      tickZoom(*out, dt);
      break;
    case Mode::mouse:
      tickMouse(*out, dt);
      tickClicks(*out);
      break;
    case Mode::wasd:
      tickWasd(*out);
      break;
    case Mode::off:
      break;
  }
}

bool Engine::isQuiet() const {
  if (leftClick_.pressed() || rightClick_.pressed() || !wasdHeld_.empty() || rotating_) {
    return false;
  }
  if (isMuted_ || values_.empty() || mode_ == Mode::off) {
    return true;
  }
  // The game keys' mode also keeps time of its own (a dodge, a tap).
  if (mode_ != Mode::scroll && mode_ != Mode::mouse) {
    return false;
  }
  return std::all_of(values_.begin(), values_.end(),
                     [](const auto& entry) { return entry.second == 0; });
}

double Engine::val(std::optional<Axis> axis) const {
  if (!axis) {
    return 0;
  }
  auto it = values_.find(*axis);
  return it == values_.end() ? 0 : it->second;
}

void Engine::endOutputPeriod() {
  if (std::shared_ptr<InputSink> out = sink.lock()) {
    out->outputPeriodEnded();
  }
}

void Engine::tickScroll(InputSink& out, double dt) {
  Point pad = scrollPadValue();
  double py = settings.invertScrollY ? -pad.y : pad.y;
  double px = settings.invertScrollX ? -pad.x : pad.x;
  // Fractions carry over between ticks, so slow scrolling is not lost. With the defaults, a full
  // horizontal output and dt 0.01 add 7.5: 7 is posted and 0.5 stays.
  sx_ += px * settings.scrollSpeed * settings.scrollSpeedXFactor * speedFactor * dt;
  sy_ += py * settings.scrollSpeed * speedFactor * dt;
  int64_t ny = takeWhole(sy_);
  int64_t nx = takeWhole(sx_);
  if (ny != 0 || nx != 0) {
    sy_ -= static_cast<double>(ny);
    sx_ -= static_cast<double>(nx);
    // Applied only to the posted amounts, so the carries keep their own direction.
    int64_t r = settings.reverseScroll ? -1 : 1;
    out.scroll(ny * r, nx * r, Modifiers::none());
  }
}

void Engine::tickRotate(InputSink& out, double dt) {
  double g = edgeValue(settings.rotateAxis, settings.rotateEdge, settings.rotateRamp);
  if (g != 0) {
    double amount = settings.rotateSpeed * (settings.invertRotate ? g : -g) * speedFactor * dt;
    // The first nonzero tick opens the gesture and already carries an amount. Returning inside the
    // edge closes it once with 0; releaseAll closes it when the mode changes or output is muted.
    out.rotate(amount, rotating_ ? GesturePhase::changed : GesturePhase::began);
    rotating_ = true;
  } else if (rotating_) {
    out.rotate(0, GesturePhase::ended);
    rotating_ = false;
  }
}

void Engine::tickZoom(InputSink& out, double dt) {
  if (!settings.zoomEnabled) {
    zacc_ = 0;
    return;
  }
  double z = val(settings.zoomAxis);
  double zs = settings.invertZoom ? -z : z;
  if (z == 0) {
    // Dropping the carry at rest keeps a leftover part of a step from adding to the next zoom.
    zacc_ = 0;
    return;
  }
  if (!settings.zoomWithScroll) {
    // This carry holds only the size; the direction comes from the sign of zs when a step is
    // posted. The scrolling branch below keeps a signed carry instead.
    zacc_ += dt * settings.zoomStepsPerSecond * std::fabs(z) * speedFactor;
    if (!std::isfinite(zacc_)) {
      zacc_ = 0;
      return;
    }
    ZoomKey key = zs > 0 ? ZoomKey::zoomIn : ZoomKey::zoomOut;
    for (int steps = 0; zacc_ >= 1 && steps < maxZoomStepsPerTick; ++steps) {
      zacc_ -= 1;
      out.zoomKey(key);
    }
    // What the cap held back is owed for at most one more step.
    zacc_ = std::min(zacc_, 1.0);
  } else {
    zacc_ += dt * settings.zoomScrollSpeed * zs * speedFactor;
    int64_t n = takeWhole(zacc_);
    if (n != 0) {
      zacc_ -= static_cast<double>(n);
      out.scroll(n, 0, Modifiers::cmd());
    }
  }
}

void Engine::tickMouse(InputSink& out, double dt) {
  fx_ += val(settings.mouseX) * settings.mouseSpeed * speedFactor * dt;
  fy_ += val(settings.mouseY) * settings.mouseSpeed * speedFactor * dt;
  int64_t ix = takeWhole(fx_);
  int64_t iy = takeWhole(fy_);
  std::optional<Button> drag;
  // Reads the state left by the previous tick, because tickClicks runs after this. A new press
  // therefore affects dragging from the next tick on, and left wins if both are pressed.
  if (leftClick_.pressed()) {
    drag = Button::left;
  } else if (rightClick_.pressed()) {
    drag = Button::right;
  }
  if (ix != 0 || iy != 0) {
    fx_ -= static_cast<double>(ix);
    fy_ -= static_cast<double>(iy);
    ScreenBounds bounds = out.screenBounds();
    Point at = out.cursor();
    auto dx = static_cast<double>(ix);
    auto dy = static_cast<double>(iy);
    // Only the position is held to the screen; dx and dy go out unclamped, so the sink still sees
    // movement at the border.
    double x = std::min(std::max(at.x + dx, bounds.x0), bounds.x1);
    double y = std::min(std::max(at.y + dy, bounds.y0), bounds.y1);
    out.move(x, y, dx, dy, drag);
  }

  // Shares sy_ with tickScroll. This works because setMode calls releaseAll, which zeroes the
  // carry between the two modes.
  sy_ += dt * settings.mouseScrollSpeed * val(settings.mouseScrollY) * speedFactor;
  int64_t n = takeWhole(sy_);
  if (n != 0) {
    sy_ -= static_cast<double>(n);
    out.scroll(n * (settings.reverseScroll ? -1 : 1), 0, Modifiers::none());
  }
}

void Engine::tickClicks(InputSink& out) {
  double c = val(settings.clickAxis);
  if (auto change = leftClick_.update(c)) {
    out.button(Button::left, *change);
  }
  // One axis drives both buttons. The negated value lets the right one use the same positive
  // thresholds: -0.6 arrives as 0.6, past the default of 0.55.
  if (auto change = rightClick_.update(-c)) {
    out.button(Button::right, *change);
  }
}

// Posts a release only for what is recorded as held, so a second call posts nothing. The records
// are cleared even if the sink is gone.
void Engine::releaseAll() {
  std::shared_ptr<InputSink> out = sink.lock();
  if (out && leftClick_.pressed()) {
    out->button(Button::left, false);
  }
  if (out && rightClick_.pressed()) {
    out->button(Button::right, false);
  }
  leftClick_.reset();
  rightClick_.reset();

  // By text: a, d, s, w (space is only ever tapped).
  for (GameKey key : {GameKey::a, GameKey::d, GameKey::s, GameKey::w, GameKey::space}) {
    if (out && wasdHeld_.contains(key)) {
      out->key(key, false);
    }
  }
  wasdHeld_.clear();
  dodge_.reset();

  if (rotating_) {
    if (out) {
      out->rotate(0, GesturePhase::ended);
    }
    rotating_ = false;
  }
  fx_ = fy_ = sx_ = sy_ = zacc_ = 0;
}

Point Engine::scrollActivity() const {
  if (mode_ != Mode::scroll || isMuted_ || values_.empty()) {
    return {0, 0};
  }
  return scrollPadValue();
}

Point Engine::scrollPadValue() const {
  return scrollPad(deg(settings.scrollX), deg(settings.scrollY), settings);
}

Point Engine::scrollPad(double x, double y, const Settings& settings) {
  // Each direction has its own edge, and the floor of 0.5 prevents division by zero.
  double ex = std::max(x >= 0 ? settings.scrollEdgeX.positive : settings.scrollEdgeX.negative, 0.5);
  double ey = std::max(y >= 0 ? settings.scrollEdgeY.positive : settings.scrollEdgeY.negative, 0.5);
  double p = std::max(settings.scrollShape, 1.0);
  // Distance from the center in units of the boundary, with 1 exactly on it. Leaning on both axes
  // at once can pass it while each alone is below its edge.
  double n = std::pow(std::pow(std::fabs(x) / ex, p) + std::pow(std::fabs(y) / ey, p), 1 / p);
  if (!(n > 1)) {
    return {0, 0};
  }
  // Leaves the part of the lean beyond the boundary along the same direction. For x 0, y 37.5 and
  // an edge of 30, n is 1.25 and k is 0.2, so oy is 7.5, half of a ramp of 15.
  double k = 1 - 1 / n;
  double ox = std::fabs(x) * k;
  double oy = std::fabs(y) * k;
  Point result;
  if (ox > 0) {
    double rx = x >= 0 ? settings.scrollRampX.positive : settings.scrollRampX.negative;
    double q = std::pow(overRamp(ox, rx), exponentOf(settings, settings.scrollX));
    result.x = x < 0 ? -q : q;
  }
  if (oy > 0) {
    double ry = y >= 0 ? settings.scrollRampY.positive : settings.scrollRampY.negative;
    double q = std::pow(overRamp(oy, ry), exponentOf(settings, settings.scrollY));
    result.y = y < 0 ? -q : q;
  }
  return result;
}

double Engine::edgeValue(std::optional<Axis> axis, const ScrollEdge& edge,
                         const ScrollEdge& ramp) const {
  if (!axis) {
    return 0;
  }
  // Starts from the raw axis, because the edge takes the place of the dead zone; inversion and
  // exponent must then be applied here.
  auto it = rawAxes_.find(*axis);
  double a = it == rawAxes_.end() ? 0 : it->second;
  double power = 1;
  if (const AxisCfg* cfg = cfgOf(settings, *axis)) {
    if (cfg->invert) {
      a = -a;
    }
    power = cfg->exponent;
  }
  double l = std::fabs(a) - (a >= 0 ? edge.positive : edge.negative);
  if (!(l > 0)) {
    return 0;
  }
  // For a yaw of 41 with the default edge 35, ramp 15 and exponent 2, 6 / 15 is 0.4 and the result
  // is 0.16.
  double q = std::pow(overRamp(l, a >= 0 ? ramp.positive : ramp.negative), power);
  return a < 0 ? -q : q;
}

}  // namespace oskavel

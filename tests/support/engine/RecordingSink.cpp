#include "support/engine/RecordingSink.h"

#include <sstream>

namespace oskavel::test {

namespace {

const char* name(Button button) {
  return button == Button::left ? "left" : "right";
}

const char* name(GesturePhase phase) {
  switch (phase) {
    case GesturePhase::began:
      return "began";
    case GesturePhase::changed:
      return "changed";
    case GesturePhase::ended:
      return "ended";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

std::string modifierText(Modifiers modifiers) {
  std::string text = "[";
  if (modifiers.contains(Modifiers::cmd())) {
    text += "cmd";
  }
  if (modifiers.contains(Modifiers::ctrl())) {
    // The opening bracket is one character, so a longer text means cmd is already there:
    // "[cmd,ctrl]" against "[ctrl]".
    text += text.size() > 1 ? ",ctrl" : "ctrl";
  }
  return text + "]";
}

// The visitor for std::visit, with one overload for each alternative of SinkCall. A new
// alternative does not compile until it has an overload here.
struct Describer {
  std::ostringstream& os;
  void operator()(const ScreenBoundsCall&) const { os << "screenBounds()"; }
  void operator()(const CursorCall&) const { os << "cursor()"; }
  void operator()(const MoveCall& c) const {
    os << "move(" << c.x << ", " << c.y << ", " << c.dx << ", " << c.dy << ", "
       << (c.drag ? name(*c.drag) : "none") << ")";
  }
  void operator()(const ButtonCall& c) const {
    os << "button(" << name(c.button) << ", " << (c.down ? "down" : "up") << ")";
  }
  void operator()(const ScrollCall& c) const {
    // Vertical comes first, in the order of scroll's arguments, while a move prints dx before dy.
    os << "scroll(" << c.dy << ", " << c.dx << ", " << modifierText(c.modifiers) << ")";
  }
  void operator()(const ZoomKeyCall& c) const {
    os << "zoomKey(" << (c.key == ZoomKey::zoomIn ? "zoomIn" : "zoomOut") << ")";
  }
  void operator()(const KeyCall& c) const {
    os << "key(" << text(c.key) << ", " << (c.down ? "down" : "up") << ")";
  }
  void operator()(const RotateCall& c) const {
    os << "rotate(" << c.amount << ", " << name(c.phase) << ")";
  }
};

}  // namespace

std::string describe(const SinkCall& call) {
  std::ostringstream os;
  std::visit(Describer{os}, call);
  return os.str();
}

void PrintTo(const SinkCall& call, std::ostream* os) {
  *os << describe(call);
}

ScreenBounds RecordingSink::screenBounds() {
  // Comes before the lock because record takes the same mutex, which is not recursive. The query
  // itself is recorded too.
  record(ScreenBoundsCall{});
  std::lock_guard lock(mutex_);
  return bounds_;
}

Point RecordingSink::cursor() {
  record(CursorCall{});
  std::lock_guard lock(mutex_);
  return cursor_;
}

void RecordingSink::move(double x, double y, double dx, double dy, std::optional<Button> drag) {
  {
    // The cursor changes before the call is recorded, so a waiter woken by this move already finds
    // the new position. The block releases the mutex before record locks it again.
    std::lock_guard lock(mutex_);
    if (moveUpdatesCursor_) {
      cursor_ = {x, y};
    }
  }
  record(MoveCall{x, y, dx, dy, drag});
}

void RecordingSink::button(Button button, bool down) {
  record(ButtonCall{button, down});
}

void RecordingSink::scroll(int64_t dy, int64_t dx, Modifiers modifiers) {
  record(ScrollCall{dy, dx, modifiers});
}

void RecordingSink::zoomKey(ZoomKey key) {
  record(ZoomKeyCall{key});
}

void RecordingSink::key(GameKey key, bool down) {
  record(KeyCall{key, down});
}

void RecordingSink::rotate(double amount, GesturePhase phase) {
  record(RotateCall{amount, phase});
}

void RecordingSink::setScreenBounds(ScreenBounds bounds) {
  std::lock_guard lock(mutex_);
  bounds_ = bounds;
}

void RecordingSink::setCursor(Point cursor) {
  std::lock_guard lock(mutex_);
  cursor_ = cursor;
}

void RecordingSink::setMoveUpdatesCursor(bool follows) {
  std::lock_guard lock(mutex_);
  moveUpdatesCursor_ = follows;
}

std::vector<SinkCall> RecordingSink::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<SinkCall> RecordingSink::outputCalls() const {
  std::vector<SinkCall> result;
  std::lock_guard lock(mutex_);
  for (const SinkCall& call : calls_) {
    // Leaves out the queries, so a test can compare output without depending on how often the
    // bounds or cursor were read.
    if (!std::holds_alternative<ScreenBoundsCall>(call) &&
        !std::holds_alternative<CursorCall>(call)) {
      result.push_back(call);
    }
  }
  return result;
}

int RecordingSink::keyCalls(GameKey key, bool down) const {
  int n = 0;
  for (const KeyCall& call : callsOf<KeyCall>()) {
    n += call.key == key && call.down == down ? 1 : 0;
  }
  return n;
}

size_t RecordingSink::size() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

void RecordingSink::clear() {
  std::lock_guard lock(mutex_);
  // Forgets the calls only; bounds, cursor and the follow flag keep their values.
  calls_.clear();
}

bool RecordingSink::waitUntil(const std::function<bool(const std::vector<SinkCall>&)>& done,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before the first sleep, so calls already recorded count. On a timeout
  // the result is its last answer. It sees the whole list, including calls from before this wait.
  return changed_.wait_for(lock, timeout, [&] { return done(calls_); });
}

void RecordingSink::record(SinkCall call) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Notifies after the lock is released, so a woken waiter does not run straight into a held
  // mutex.
  changed_.notify_all();
}

}  // namespace oskavel::test

namespace oskavel {

// GoogleTest finds PrintTo by argument lookup, so the printers for these value types sit in
// oskavel, outside the test namespace.
void PrintTo(GameKey key, std::ostream* os) {
  *os << text(key);
}

void PrintTo(Button button, std::ostream* os) {
  *os << (button == Button::left ? "left" : "right");
}

void PrintTo(const Point& point, std::ostream* os) {
  *os << "(" << point.x << ", " << point.y << ")";
}

void PrintTo(const ScreenBounds& bounds, std::ostream* os) {
  *os << "(" << bounds.x0 << ", " << bounds.y0 << ", " << bounds.x1 << ", " << bounds.y1 << ")";
}

}  // namespace oskavel

// Drives the engine with arbitrary frames (any bit pattern, so also NaN, infinities
// and huge angles), ticks of any length and mode changes, and checks what must hold
// whatever arrives: no undefined behaviour, shaped values within [-1, 1], the seat
// share within [0, 1], and a sink that never sees a key or button pressed twice or
// anything left held after releaseAll.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "engine/core/Engine.h"

namespace {

using namespace oskavel;

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

class CheckingSink : public InputSink {
 public:
  ScreenBounds screenBounds() override { return {0, 0, 1919, 1079}; }
  Point cursor() override { return at; }
  void move(double x, double y, double, double, std::optional<Button>) override {
    require(x >= 0 && x <= 1919 && y >= 0 && y <= 1079);
    at = {x, y};
  }
  void button(Button b, bool down) override {
    require(down != buttons.contains(b));
    if (down) {
      buttons.insert(b);
    } else {
      buttons.erase(b);
    }
  }
  void scroll(int64_t, int64_t, Modifiers) override {}
  void zoomKey(ZoomKey) override { ++zoomsThisTick; }
  void key(GameKey k, bool down) override {
    if (k == GameKey::space) {
      return;  // tapped: down and up at once
    }
    require(down != keys.contains(k));
    if (down) {
      keys.insert(k);
    } else {
      keys.erase(k);
    }
  }
  void rotate(double, GesturePhase phase) override {
    require((phase == GesturePhase::began) == !rotating || phase == GesturePhase::ended);
    rotating = phase != GesturePhase::ended;
  }

  bool holdsNothing() const { return buttons.empty() && keys.empty() && !rotating; }

  Point at{960, 540};
  std::set<Button> buttons;
  std::set<GameKey> keys;
  bool rotating = false;
  int zoomsThisTick = 0;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  double number() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      bits = bits << 8 | byte();
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // A small angle from one byte, for inputs that move like a user.
  double smallAngle() { return (double(byte()) - 128) / 4; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  uint8_t flags = in.byte();
  Settings settings;
  settings.zoomWithScroll = flags & 1;
  settings.sideSki = flags & 2;
  settings.skiReversed = flags & 4;
  settings.reverseScroll = flags & 8;
  settings.muteOnJump = flags & 16;
  settings.autoRecenterEvery = flags & 32 ? 60 : 1000;  // reach evaluations in short inputs
  settings.autoRecenterBlock = flags & 32 ? 10 : 50;
  Engine engine(settings);
  auto sink = std::make_shared<CheckingSink>();
  engine.sink = sink;

  while (!in.empty()) {
    switch (in.byte() % 8) {
      case 0: {  // a frame of any bit patterns
        OskavelFrame frame;
        for (double& angle : frame.v) {
          angle = in.number();
        }
        engine.handle(frame);
        break;
      }
      case 1:
      case 2: {  // a frame of a user moving about
        OskavelFrame frame;
        for (double& angle : frame.v) {
          angle = in.smallAngle();
        }
        for (int i = in.byte() % 16; i >= 0; --i) {
          engine.handle(frame);
        }
        break;
      }
      case 3: {
        sink->zoomsThisTick = 0;
        double dt = in.byte() & 1 ? in.number() : double(in.byte()) / 2000;
        engine.tick(dt);
        require(sink->zoomsThisTick <= Engine::maxZoomStepsPerTick);
        break;
      }
      case 4:
        engine.setMode(allModes[in.byte() % allModes.size()]);
        break;
      case 5:
        engine.setGameMode(in.byte() & 1);
        engine.updateGameKeys();
        break;
      case 6:
        engine.speedFactor = in.byte() & 1 ? in.number() : double(in.byte()) / 16;
        break;
      case 7:
        if (in.byte() & 1) {
          engine.recenter();
        } else {
          engine.releaseAll();
        }
        require(sink->holdsNothing());
        break;
    }
    for (const auto& [axis, value] : engine.values()) {
      require(std::isnan(value) || (value >= -1 && value <= 1));
    }
    require(engine.seatFollow() >= 0 && engine.seatFollow() <= 1);
    require(engine.isRecentering() == !engine.origin().has_value());
    Point pad = engine.scrollActivity();
    require(!(std::fabs(pad.x) > 1) && !(std::fabs(pad.y) > 1));
  }
  engine.releaseAll();
  require(sink->holdsNothing());
  return 0;
}

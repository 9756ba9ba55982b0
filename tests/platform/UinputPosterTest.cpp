/*
 * Checks the input events that UinputPoster writes, with recording writers in place of a real
 * device. One writer turns events into readable text, so each call can be compared with the exact
 * report expected. Another collects type and code pairs while the desktop sink drives the poster,
 * and these are held against the capabilities the poster declares. The last test follows the
 * virtual cursor, which stands in when there is no display to ask.
 */
#include "platform/linux/UinputPoster.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/desktop/MacSink.h"

namespace oskavel {
namespace {

// Writes events down as text such as "REL_X 3". It keeps a reference to the caller's list because
// the poster owns the writer, and the test still needs to read the events.
class RecordingWriter final : public UinputWriter {
 public:
  explicit RecordingWriter(std::vector<std::string>& events) : events_(events) {}
  void write(uint16_t type, uint16_t code, int32_t value) override {
    events_.push_back(name(type, code) + " " + std::to_string(value));
  }

 private:
  static std::string name(uint16_t type, uint16_t code) {
    switch (type) {
      case EV_SYN:
        return "SYN";
      case EV_REL:
        switch (code) {
          case REL_X:
            return "REL_X";
          case REL_Y:
            return "REL_Y";
          case REL_WHEEL:
            return "REL_WHEEL";
          case REL_HWHEEL:
            return "REL_HWHEEL";
          case REL_WHEEL_HI_RES:
            return "REL_WHEEL_HI_RES";
          case REL_HWHEEL_HI_RES:
            return "REL_HWHEEL_HI_RES";
        }
        // A relative axis not named above leaves the switch and gets the "?" form below, so an
        // unexpected event shows up in the comparison instead of being lost.
        break;
      case EV_KEY:
        return "KEY_" + std::to_string(code);
    }
    return "?" + std::to_string(type) + ":" + std::to_string(code);
  }
  std::vector<std::string>& events_;
};

// The list must be declared before the poster, whose writer refers to it and must not outlive it.
struct Fixture {
  std::vector<std::string> events;
  UinputPoster poster{std::make_unique<RecordingWriter>(events), nullptr,
                      DisplayBounds{0, 0, 99, 49}};
};

// A call writes its events followed by one SYN, which closes the report. A call with nothing to
// say writes nothing at all, not even the SYN.
TEST(UinputPosterTest, EachCallIsOneReportOfItsEvents) {
  struct Case {
    const char* name;
    std::function<void(UinputPoster&)> call;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"move",
       [](UinputPoster& p) { p.movePointer(0, 0, 3, -4); },
       {"REL_X 3", "REL_Y -4", "SYN 0"}},
      {"horizontal move",
       [](UinputPoster& p) { p.movePointer(0, 0, -2, 0); },
       {"REL_X -2", "SYN 0"}},
      {"no motion", [](UinputPoster& p) { p.movePointer(5, 5, 0, 0); }, {}},
      {"left press",
       [](UinputPoster& p) { p.button(PointerButton::left, true); },
       {"KEY_272 1", "SYN 0"}},
      {"right release",
       [](UinputPoster& p) { p.button(PointerButton::right, false); },
       {"KEY_273 0", "SYN 0"}},
      {"hi-res only",
       [](UinputPoster& p) {
         // 48 is less than the 120 units of a full notch, so no whole-notch event goes with it.
         p.wheel({48, 0, 0, 0});
       },
       {"REL_WHEEL_HI_RES 48", "SYN 0"}},
      {"hi-res completing a notch, both axes",
       [](UinputPoster& p) {
         // The order is vertical and horizontal fine units, then vertical and horizontal notches.
         // The poster sends the notches it is given and does not work them out: -96 is short of a
         // full 120, yet the -1 is still written.
         p.wheel({-96, 120, -1, 1});
       },
       {"REL_WHEEL_HI_RES -96", "REL_WHEEL -1", "REL_HWHEEL_HI_RES 120", "REL_HWHEEL 1", "SYN 0"}},
      {"empty wheel", [](UinputPoster& p) { p.wheel({}); }, {}},
      {"control down", [](UinputPoster& p) { p.key(KEY_LEFTCTRL, true); }, {"KEY_29 1", "SYN 0"}},
      {"space up", [](UinputPoster& p) { p.key(KEY_SPACE, false); }, {"KEY_57 0", "SYN 0"}},
      {"key the device lacks", [](UinputPoster& p) { p.key(KEY_Q, true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so the events of one call do not run into the next.
    Fixture f;
    c.call(f.poster);
    EXPECT_EQ(f.events, c.events);
  }
}

// Keeps the type and code of every event written to the device.
class CodeWriter final : public UinputWriter {
 public:
  explicit CodeWriter(std::set<std::pair<uint16_t, uint16_t>>& written) : written_(written) {}
  void write(uint16_t type, uint16_t code, int32_t) override {
    // SYN just closes a report, so it is left out of the set that is compared with the declared
    // events.
    if (type != EV_SYN) {
      written_.insert({type, code});
    }
  }

 private:
  std::set<std::pair<uint16_t, uint16_t>>& written_;
};

// Passes every call on to the poster under it and keeps the keys it was asked for.
class KeyWitness final : public EventPoster {
 public:
  explicit KeyWitness(EventPoster& poster) : poster_(poster) {}
  const char* backendName() const override { return poster_.backendName(); }
  bool canPost() const override { return poster_.canPost(); }
  std::optional<DisplayBounds> screenBounds() override { return poster_.screenBounds(); }
  std::optional<PointerPosition> cursor() override { return poster_.cursor(); }
  void movePointer(double x, double y, int32_t dx, int32_t dy) override {
    poster_.movePointer(x, y, dx, dy);
  }
  void button(PointerButton button, bool down) override { poster_.button(button, down); }
  void wheel(const WheelMotion& motion) override { poster_.wheel(motion); }
  void key(uint16_t evdevCode, bool down) override {
    // Noted before the call is passed on, so a key that the poster then drops is still on record.
    asked.insert(evdevCode);
    poster_.key(evdevCode, down);
  }

  std::set<uint16_t> asked;

 private:
  EventPoster& poster_;
};

// A uinput device can send just the events it was declared with, and the kernel drops others
// without an error. This test catches a code that is posted but was left out of the declaration.
TEST(UinputPosterTest, DeviceDeclaresEveryEventItPosts) {
  // The desktop sink drives the poster through every kind of output the engine has.
  std::set<std::pair<uint16_t, uint16_t>> posted;
  UinputPoster poster(std::make_unique<CodeWriter>(posted), nullptr, DisplayBounds{0, 0, 99, 49});
  // Sits between the sink and the poster, so the keys asked for can be compared with the keys that
  // were written.
  auto witness = std::make_shared<KeyWitness>(poster);
  MacSink sink(witness, nullptr, nullptr);
  sink.move(10, 10, 3, -4, std::nullopt);
  for (Button button : {Button::left, Button::right}) {
    sink.button(button, true);
    sink.button(button, false);
  }
  // Large enough to complete whole notches, so that the plain wheel codes are posted as well as
  // the fine ones.
  sink.scroll(1000, 1000, Modifiers::none());
  sink.scroll(1000, 1000, Modifiers::cmd());  // zooms: Control around the wheel
  sink.zoomKey(ZoomKey::zoomIn);
  sink.zoomKey(ZoomKey::zoomOut);
  // Goes through the engine's full list, so a game key added there is covered without a change
  // here.
  for (GameKey key : allGameKeys) {
    sink.key(key, true);
    sink.key(key, false);
  }
  // Without this check the comparison below could pass simply because the wheel codes were never
  // posted.
  ASSERT_TRUE(posted.count({EV_REL, REL_WHEEL}) && posted.count({EV_REL, REL_HWHEEL}))
      << "the scrolls complete whole notches on both axes";

  const auto& declared = UinputPoster::capabilities();
  for (const auto& event : posted) {
    EXPECT_NE(std::find(declared.begin(), declared.end(), event), declared.end())
        << "posted but not declared: " << event.first << ":" << event.second;
  }
  // The poster drops a key its device lacks; the sink must never ask for one.
  ASSERT_FALSE(witness->asked.empty());
  for (uint16_t key : witness->asked) {
    // A dropped key leaves no trace in posted, so the loop above cannot notice it. This one can,
    // because it starts from what was asked for.
    EXPECT_EQ(posted.count({EV_KEY, key}), 1u) << "asked for but not posted: key " << key;
  }
}

TEST(UinputPosterTest, WithoutADisplayAVirtualCursorFollowsTheMovesInsideTheBounds) {
  Fixture f;
  EXPECT_EQ(f.poster.screenBounds(), (DisplayBounds{0, 0, 99, 49}));
  // The cursor starts in the middle, rounded down: 99 / 2 gives 49 and 49 / 2 gives 24.
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{49, 24}));
  // The position arguments are zero, yet the cursor goes to 49 + 10 = 59 and 24 - 4 = 20, so it
  // follows the deltas alone.
  f.poster.movePointer(0, 0, 10, -4);
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{59, 20}));
  f.poster.movePointer(0, 0, 1000, -1000);
  // Each axis is held at its edge: 59 + 1000 stops at 99 and 20 - 1000 stops at 0. The bounds are
  // inclusive, so 99 itself can be reached.
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{99, 0}));
  f.poster.movePointer(0, 0, -2000, 2000);
  // Moves on from the held position, with no memory of the overshoot, and stops at the opposite
  // corner.
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{0, 49}));
}

}  // namespace
}  // namespace oskavel

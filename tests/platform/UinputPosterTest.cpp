#include "platform/linux/UinputPoster.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace oskavel {
namespace {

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
        break;
      case EV_KEY:
        return "KEY_" + std::to_string(code);
    }
    return "?" + std::to_string(type) + ":" + std::to_string(code);
  }
  std::vector<std::string>& events_;
};

struct Fixture {
  std::vector<std::string> events;
  UinputPoster poster{std::make_unique<RecordingWriter>(events), nullptr,
                      DisplayBounds{0, 0, 99, 49}};
};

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
         p.wheel({48, 0, 0, 0});
       },
       {"REL_WHEEL_HI_RES 48", "SYN 0"}},
      {"hi-res completing a notch, both axes",
       [](UinputPoster& p) {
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
    Fixture f;
    c.call(f.poster);
    EXPECT_EQ(f.events, c.events);
  }
}

TEST(UinputPosterTest, DeviceDeclaresEveryEventItPosts) {
  const std::pair<uint16_t, uint16_t> needed[] = {{EV_REL, REL_X},
                                                  {EV_REL, REL_Y},
                                                  {EV_REL, REL_WHEEL},
                                                  {EV_REL, REL_HWHEEL},
                                                  {EV_REL, REL_WHEEL_HI_RES},
                                                  {EV_REL, REL_HWHEEL_HI_RES},
                                                  {EV_KEY, BTN_LEFT},
                                                  {EV_KEY, BTN_RIGHT},
                                                  {EV_KEY, KEY_W},
                                                  {EV_KEY, KEY_A},
                                                  {EV_KEY, KEY_S},
                                                  {EV_KEY, KEY_D},
                                                  {EV_KEY, KEY_SPACE},
                                                  {EV_KEY, KEY_EQUAL},
                                                  {EV_KEY, KEY_MINUS},
                                                  {EV_KEY, KEY_LEFTCTRL}};
  const auto& declared = UinputPoster::capabilities();
  for (const auto& code : needed) {
    EXPECT_NE(std::find(declared.begin(), declared.end(), code), declared.end())
        << code.first << ":" << code.second;
  }
}

TEST(UinputPosterTest, WithoutADisplayAVirtualCursorFollowsTheMovesInsideTheBounds) {
  Fixture f;
  EXPECT_EQ(f.poster.screenBounds(), (DisplayBounds{0, 0, 99, 49}));
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{49, 24}));
  f.poster.movePointer(0, 0, 10, -4);
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{59, 20}));
  f.poster.movePointer(0, 0, 1000, -1000);
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{99, 0}));
  f.poster.movePointer(0, 0, -2000, 2000);
  EXPECT_EQ(f.poster.cursor(), (PointerPosition{0, 49}));
}

}  // namespace
}  // namespace oskavel

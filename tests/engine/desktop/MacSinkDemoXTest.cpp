// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/DemoThroughSink.h"
#include "platform/linux/XTestPoster.h"
#include "support/common/Installed.h"
#include "support/xvfb/XInputWindow.h"
#include "support/xvfb/XvfbServer.h"

namespace oskavel {
namespace {

constexpr int controlKeyCode = 37;  // KEY_LEFTCTRL in X's evdev keymap

// What a real X server delivered to a window while each demo step was shown.
struct Delivered {
  std::map<std::string, std::vector<std::string>> byStep;

  int presses(const std::string& step, int button) const {
    auto found = byStep.find(step);
    if (found == byStep.end()) {
      return 0;
    }
    return static_cast<int>(
        std::count(found->second.begin(), found->second.end(), "press " + std::to_string(button)));
  }
  // Wheel notches toward the end of the document (button 5) less those back (4).
  int down(const std::string& step) const { return presses(step, 5) - presses(step, 4); }
  // Notches to the right (7) less those to the left (6).
  int right(const std::string& step) const { return presses(step, 7) - presses(step, 6); }
};

int sign(int value) {
  return (value > 0) - (value < 0);
}

Delivered playOnX(const XvfbServer& server, const Settings& settings) {
  XInputWindow window(server.display());
  EXPECT_TRUE(window.ready());
  std::unique_ptr<X11Screen> screen = X11Screen::open(server.display());
  EXPECT_TRUE(screen);
  Display* posting = screen->display();
  std::shared_ptr<XTestPoster> poster = XTestPoster::open(std::move(screen));
  EXPECT_TRUE(poster);
  Delivered delivered;
  if (!window.ready() || !poster) {
    return delivered;
  }
  XTestFakeMotionEvent(posting, -1, 640, 400, CurrentTime);
  XSync(posting, False);
  window.drain();
  auto sink = std::make_shared<MacSink>(poster, std::make_shared<test::BothAxes>(), nullptr);
  test::playDemo(settings, sink, [&](std::string_view step) {
    XSync(posting, False);  // the server has handled this tick's fake input
    std::vector<std::string> events = window.drain();
    auto& during = delivered.byStep[std::string(step)];
    during.insert(during.end(), events.begin(), events.end());
  });
  return delivered;
}

TEST(MacSinkDemoXTest, DemoStepsScrollAnXClientTheWayTheirTextsSay) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  // A step eases in from the one before, so a turn from right to left starts with a
  // few notches of the old direction: what counts is where the step takes the view.
  struct Case {
    const char* step;
    bool reverseScroll;
    int down;   // sign of the notches toward the end of the document
    int right;  // sign of the notches to the right
  };
  const Case cases[] = {
      {"Leaning forward (scroll down)", true, 1, 0},
      {"Leaning back (scroll up)", true, -1, 0},
      {"Turning the seat right (scroll sideways)", true, 0, 1},
      {"Turning the seat left (scroll sideways)", true, 0, -1},
      {"Leaning forward (scroll down)", false, -1, 0},
      {"Leaning back (scroll up)", false, 1, 0},
      {"Turning the seat right (scroll sideways)", false, 0, -1},
      {"Turning the seat left (scroll sideways)", false, 0, 1},
  };
  std::map<bool, Delivered> played;
  played[true] = playOnX(server, test::demoSettings(true));
  played[false] = playOnX(server, test::demoSettings(false));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + (c.reverseScroll ? ", reversed" : ", not reversed"));
    const Delivered& delivered = played[c.reverseScroll];
    EXPECT_EQ(sign(delivered.down(c.step)), c.down);
    EXPECT_EQ(sign(delivered.right(c.step)), c.right);
  }
  for (bool reverseScroll : {true, false}) {
    EXPECT_TRUE(
        played[reverseScroll].byStep["Tilting just short of the edge (nothing happens)"].empty());
  }
}

TEST(MacSinkDemoXTest, ZoomingByScrollingTurnsTheWheelAwayWithCtrlToZoomIn) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  const std::string ctrlDown = "down " + std::to_string(controlKeyCode);
  const std::string ctrlUp = "up " + std::to_string(controlKeyCode);
  for (bool reverseScroll : {true, false}) {
    SCOPED_TRACE(reverseScroll ? "reversed" : "not reversed");
    Delivered delivered = playOnX(server, test::demoSettings(reverseScroll, true));
    EXPECT_LT(delivered.down("Opening legs (zoom in)"), 0);
    EXPECT_GT(delivered.down("Closing legs (zoom out)"), 0);
    const std::vector<std::string>& zoomIn = delivered.byStep["Opening legs (zoom in)"];
    ASSERT_GE(zoomIn.size(), 4u);
    EXPECT_EQ(zoomIn.front(), ctrlDown);
    EXPECT_EQ(zoomIn.back(), ctrlUp);
  }
}

}  // namespace
}  // namespace oskavel

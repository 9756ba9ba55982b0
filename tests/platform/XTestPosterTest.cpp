/*
 * Posts input through XTest to a virtual X server and compares what a separate client window
 * receives, as text lines in order. Input takes the whole path: MacSink turns moves, scrolls and
 * game keys into poster calls, the poster hands them to the server, and the window reports them.
 * Other tests cover the screen bounds, the choice between uinput, XTest and no backend, and the
 * advice given when uinput fails.
 */
#include "platform/linux/XTestPoster.h"

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/desktop/MacSink.h"
#include "platform/linux/EventPosters.h"
#include "platform/linux/LibevdevUinput.h"
#include "support/common/Installed.h"
#include "support/common/ScopedEnv.h"
#include "support/xvfb/XInputWindow.h"
#include "support/xvfb/XvfbServer.h"

namespace oskavel {

// GoogleTest finds this through the argument's namespace, so it stands in oskavel itself. In the
// unnamed namespace below, that lookup would miss it and failures would print less readably.
void PrintTo(const DisplayBounds& b, std::ostream* out) {
  *out << "(" << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
}

namespace {

class BothAxes final : public ScrollProbe {
 public:
  // Both axes scroll at any point, so the sideways scroll in the test has a target as well as the
  // vertical ones.
  ScrollAxes scrollable(Point) override { return {true, true}; }
};

TEST(XTestPosterTest, ClientReceivesMotionButtonsWheelClicksAndKeys) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  XInputWindow client(server.display());
  ASSERT_TRUE(client.ready());
  std::shared_ptr<XTestPoster> poster = XTestPoster::open(X11Screen::open(server.display()));
  ASSERT_TRUE(poster);
  MacSink sink(poster, std::make_shared<BothAxes>(), nullptr);

  // Bounds are inclusive: a screen 1280 by 800 ends at 1279, 799.
  EXPECT_EQ(sink.screenBounds(), (ScreenBounds{0, 0, 1279, 799}));
  sink.move(100, 200, 100, 200, std::nullopt);
  EXPECT_EQ(client.take(1), (std::vector<std::string>{"motion 100 200"}));
  EXPECT_EQ(sink.cursor(), (Point{100, 200}));

  sink.button(Button::left, true);
  sink.button(Button::left, false);
  sink.button(Button::right, true);
  sink.button(Button::right, false);
  // X numbers the buttons left 1, middle 2, right 3, hence 3 for the right one.
  EXPECT_EQ(client.take(4),
            (std::vector<std::string>{"press 1", "release 1", "press 3", "release 3"}));

  // Two notches toward the end of the document (5), one back (4), one sideways that
  // moves the content right (6).
  sink.scroll(100, 0, Modifiers::none());
  sink.scroll(-50, 0, Modifiers::none());
  sink.scroll(0, 50, Modifiers::none());
  // X has no wheel event: a notch is a press and release of a button. 100 gives two notches, -50
  // and 50 one each, so four clicks make eight events.
  EXPECT_EQ(client.take(8),
            (std::vector<std::string>{"press 5", "release 5", "press 5", "release 5", "press 4",
                                      "release 4", "press 6", "release 6"}));

  sink.key(GameKey::w, true);
  sink.key(GameKey::w, false);
  sink.zoomKey(ZoomKey::zoomIn);
  // The zoom is a chord: keycode 37 goes down first and comes up last, so it is held while 21 is
  // pressed.
  EXPECT_EQ(client.take(6),
            (std::vector<std::string>{"down 25", "up 25", "down 37", "down 21", "up 21", "up 37"}));
}

TEST(XTestPosterTest, DisplayThatCannotBeOpenedGivesNoPoster) {
  EXPECT_FALSE(X11Screen::open(":4095"));
  // A null screen is a valid argument and yields no poster, so the result of X11Screen::open() can
  // be passed straight on.
  EXPECT_FALSE(XTestPoster::open(nullptr));
}

TEST(X11ScreenTest, BoundsAreTheUnionOfTheMonitorsElseTheScreen) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  auto screen = X11Screen::open(server.display());
  ASSERT_TRUE(screen);
  Display* display = screen->display();
  EXPECT_EQ(screen->bounds(), (DisplayBounds{0, 0, 1279, 799}));

  // Two monitors side by side, narrower than the screen: their union counts. The
  // first takes over the output, so the screen-sized monitor of that output goes.
  XRRScreenResources* resources = XRRGetScreenResources(display, DefaultRootWindow(display));
  ASSERT_TRUE(resources != nullptr && resources->noutput > 0);
  // The id is copied out, so it stays usable whatever happens to the resources.
  RROutput output = resources->outputs[0];
  const char* names[] = {"LEFT", "RIGHT"};
  const int frames[][4] = {{0, 0, 640, 400}, {640, 0, 320, 300}};
  for (int i = 0; i < 2; ++i) {
    XRRMonitorInfo monitor{};
    monitor.name = XInternAtom(display, names[i], False);
    // Only LEFT is primary and has an output. RIGHT is a monitor without one and must still count
    // toward the union.
    monitor.primary = i == 0;
    monitor.automatic = False;
    monitor.x = frames[i][0];
    monitor.y = frames[i][1];
    monitor.width = frames[i][2];
    monitor.height = frames[i][3];
    monitor.mwidth = frames[i][2];
    monitor.mheight = frames[i][3];
    monitor.noutput = i == 0 ? 1 : 0;
    monitor.outputs = i == 0 ? &output : nullptr;
    XRRSetMonitor(display, DefaultRootWindow(display), &monitor);
  }
  // Waits until the server has handled both monitor requests, so that the bounds read below
  // include them.
  XSync(display, False);
  XRRFreeScreenResources(resources);
  // The right edge is 640 + 320 - 1 = 959. The bottom is that of the taller monitor, 400 - 1 =
  // 399.
  EXPECT_EQ(screen->bounds(), (DisplayBounds{0, 0, 959, 399}));
}

// The build machines have no writable /dev/uinput; where one is, uinput wins.
bool uinputWritable() {
  return ::access("/dev/uinput", W_OK) == 0;
}

TEST(EventPostersTest, ChoiceFallsFromUinputToXTestToNone) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  ScopedEnv display("DISPLAY", server.display());
  EventPosterChoice withDisplay = chooseEventPoster(std::nullopt);
  // DISPLAY is taken away between the two choices, so only the first one can reach an X server.
  display.set(std::nullopt);
  EventPosterChoice withoutDisplay = chooseEventPoster(std::nullopt);
  // With a writable uinput the display makes no difference, and the fallbacks below can't be
  // reached on that machine.
  if (uinputWritable()) {
    EXPECT_STREQ(withDisplay.poster->backendName(), "uinput");
    EXPECT_STREQ(withoutDisplay.poster->backendName(), "uinput");
    EXPECT_EQ(withDisplay.problem, "");
    return;
  }
  EXPECT_STREQ(withDisplay.poster->backendName(), "xtest");
  EXPECT_TRUE(withDisplay.poster->canPost());
  EXPECT_STREQ(withoutDisplay.poster->backendName(), "none");
  EXPECT_FALSE(withoutDisplay.poster->canPost());
  EXPECT_FALSE(withoutDisplay.poster->screenBounds());
  // Even without a backend there is a poster to call, and the problem text names the device that
  // was missing.
  EXPECT_NE(withoutDisplay.problem.find("/dev/uinput"), std::string::npos);
}

TEST(EventPostersTest, UinputFailuresSayWhatToDo) {
  struct Case {
    int error;
    const char* says;
  };
  const Case cases[] = {{EACCES, "udev rule"},
                        {EPERM, "udev rule"},
                        {ENOENT, "modprobe uinput"},
                        {ENODEV, "modprobe uinput"},
                        {EIO, "could not be made"}};
  // Only a telling fragment of the message is compared, so the wording around it may change. EIO
  // stands for errors without advice of their own.
  for (const Case& c : cases) {
    EXPECT_NE(LibevdevUinput::explain(c.error).find(c.says), std::string::npos) << c.error;
  }
}

}  // namespace
}  // namespace oskavel

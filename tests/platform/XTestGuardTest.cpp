/*
 * Has a key and the left button held down on a virtual X server, then checks that they come up
 * again once their holder dies or drops its poster. What is held is read over a second connection
 * to the same server, so the answer comes from the server and not from the code under test. Where
 * a release is checked, the test first waits to see the input go down. The last test covers a
 * guard program that can't be started.
 */
#include "platform/linux/XTestGuard.h"

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "platform/linux/XTestPoster.h"
#include "support/common/Installed.h"
#include "support/xvfb/XvfbServer.h"

namespace oskavel {
namespace {

// X keycodes lie 8 above the kernel's key codes: KEY_W is 17, so W is keycode 25.
constexpr unsigned keycodeW = KEY_W + 8;
constexpr unsigned keycodeA = KEY_A + 8;

// The server's own view of what is held down, from a connection of the test.
class HeldInput {
 public:
  explicit HeldInput(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~HeldInput() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  bool ready() const { return display_ != nullptr; }

  bool keyDown(unsigned keycode) {
    char keys[32];
    XQueryKeymap(display_, keys);
    // The server answers with 256 bits, one per keycode. Keycode 25 is bit 1 of byte 3.
    return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
  }
  bool leftButtonDown() {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    return (mask & Button1Mask) != 0;
  }
  bool anythingDown() { return keyDown(keycodeW) || keyDown(keycodeA) || leftButtonDown(); }

  // Whether `condition` holds within `limit`: the server is asked again as each of
  // its events comes in, and every 20 ms.
  template <typename Condition>
  bool within(std::chrono::milliseconds limit, Condition condition) {
    // The condition is tested before the time left, so even a zero limit asks the server once.
    // Only pointer motion is selected, so a key change is noticed at the next 20 ms tick.
    auto deadline = std::chrono::steady_clock::now() + limit;
    XSelectInput(display_, DefaultRootWindow(display_), PointerMotionMask);
    while (!condition()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return false;
      }
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&connection, 1, static_cast<int>(std::min<long>(left.count(), 20)));
      // Events have to be drained, or the readable connection would make every later poll() return
      // at once and the loop spin.
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
      }
    }
    return true;
  }
  bool releasedWithin(std::chrono::milliseconds limit) {
    return within(limit, [this] { return !anythingDown(); });
  }

 private:
  // Owned here. Null if the server couldn't be reached, so ready() comes before any query.
  Display* display_;
};

// However the application ends, W and the left button it held come up again.
TEST(XTestGuardTest, WhatTheApplicationHeldIsReleasedWhenItDies) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  HeldInput held(server.display());
  ASSERT_TRUE(held.ready());
  // SIGKILL can't be caught, so in that round the dying application can't release anything itself.
  // The rounds share one server, so input left down by one would spoil the next.
  for (int signal : {SIGKILL, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    AnnouncedChild app = AnnouncedChild::start({OSKAVEL_XTEST_GUARD_FIXTURE_APP, server.display()});
    ASSERT_GT(app.pid, 0);
    EXPECT_TRUE(held.within(std::chrono::seconds(5),
                            [&] { return held.keyDown(keycodeW) && held.leftButtonDown(); }));
    EXPECT_FALSE(held.keyDown(keycodeA));
    ::kill(app.pid, signal);
    ::waitpid(app.pid, nullptr, 0);
    // The second counts from waitpid(), when the application is already gone.
    EXPECT_TRUE(held.releasedWithin(std::chrono::seconds(1)));
  }
}

TEST(XTestGuardTest, ClosingAPosterThatHoldsAKeyReleasesIt) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  HeldInput held(server.display());
  ASSERT_TRUE(held.ready());
  auto poster = XTestPoster::open(
      X11Screen::open(server.display()),
      XTestGuard::Program{OSKAVEL_XTEST_GUARD_FIXTURE_APP, {XTestGuard::commandFlag}});
  ASSERT_TRUE(poster && poster->guarded());
  poster->key(KEY_W, true);
  EXPECT_TRUE(held.within(std::chrono::seconds(5), [&] { return held.keyDown(keycodeW); }));
  // No key-up was posted, so the release seen next comes from dropping the poster.
  poster.reset();
  EXPECT_TRUE(held.releasedWithin(std::chrono::seconds(1)));
}

// A guard program that doesn't exist costs only the guard: the poster still opens and takes keys.
TEST(XTestGuardTest, GuardThatCannotStartLeavesThePosterUnguarded) {
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  auto poster = XTestPoster::open(X11Screen::open(server.display()),
                                  XTestGuard::Program{"/nonexistent/oskavel", {}});
  ASSERT_TRUE(poster);
  EXPECT_FALSE(poster->guarded());
  poster->key(KEY_W, true);
  poster->key(KEY_W, false);
}

}  // namespace
}  // namespace oskavel

#include "platform/linux/X11GlobalHotKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/common/Installed.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbServer.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace oskavel {
namespace {

constexpr uint32_t keyR = 15;
constexpr uint32_t keyT = 17;
constexpr uint32_t controlOption = GlobalHotKey::controlKey | GlobalHotKey::optionKey;

class X11HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
    typist = XOpenDisplay(server.display().c_str());
    ASSERT_NE(typist, nullptr);
  }
  void TearDown() override {
    if (typist) {
      XCloseDisplay(typist);
    }
  }

  // Plays key presses and releases as a keyboard would, from another client.
  void type(const std::vector<std::pair<KeySym, bool>>& keys) {
    for (auto [sym, down] : keys) {
      XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, sym), down ? True : False, 0);
    }
    XSync(typist, False);
  }

  XvfbServer server;
  Display* typist = nullptr;
};

TEST_F(X11HotKeyTest, ControlAltRReportsOnePressPerPhysicalPress) {
  auto hotKey = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(hotKey);
  std::vector<uint32_t> pressed;
  hotKey->onPressed = [&](uint32_t id) { pressed.push_back(id); };
  ASSERT_TRUE(hotKey->registerHotKey(7, keyR, controlOption));
  // Ctrl+Alt+T ends each step: its press comes after whatever the step set off.
  ASSERT_TRUE(hotKey->registerHotKey(8, keyT, controlOption));
  auto endOfStep = [&] {
    const auto marks = std::count(pressed.begin(), pressed.end(), 8u);
    type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_t, true}, {XK_t, false}});
    type({{XK_Alt_L, false}, {XK_Control_L, false}});
    return spinUntil([&] { return std::count(pressed.begin(), pressed.end(), 8u) > marks; });
  };

  // Held R: the second press without a release is auto-repeat, not a new press.
  type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_r, true}, {XK_r, true}});
  type({{XK_Alt_L, false}, {XK_Control_L, false}, {XK_r, false}});
  ASSERT_TRUE(endOfStep());
  EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 8}));

  // With NumLock on the chord still matches.
  type({{XK_Num_Lock, true}, {XK_Num_Lock, false}});
  type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_r, true}, {XK_r, false}});
  type({{XK_Alt_L, false}, {XK_Control_L, false}, {XK_Num_Lock, true}, {XK_Num_Lock, false}});
  ASSERT_TRUE(endOfStep());
  EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 8, 7, 8}));

  // R alone is not the chord.
  type({{XK_r, true}, {XK_r, false}});
  ASSERT_TRUE(endOfStep());
  EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 8, 7, 8, 8}));
}

TEST_F(X11HotKeyTest, ChordGrabbedByAnotherClientIsRefused) {
  Window root = DefaultRootWindow(typist);
  const int keycode = X11GlobalHotKey::x11KeyCode(keyR);
  XGrabKey(typist, keycode, ControlMask | Mod1Mask, root, False, GrabModeAsync, GrabModeAsync);
  XSync(typist, False);

  auto hotKey = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(hotKey);
  EXPECT_FALSE(hotKey->registerHotKey(1, keyR, controlOption));
  // Another chord is still free.
  EXPECT_TRUE(hotKey->registerHotKey(2, 12, GlobalHotKey::controlKey | GlobalHotKey::shiftKey));
}

TEST(X11HotKeyMapping, MacKeyCodesAndModifiersMapToX11) {
  EXPECT_EQ(X11GlobalHotKey::x11KeyCode(15), 27);  // R
  EXPECT_EQ(X11GlobalHotKey::x11KeyCode(0), 38);   // A
  EXPECT_EQ(X11GlobalHotKey::x11KeyCode(200), 0);
  EXPECT_EQ(X11GlobalHotKey::x11Modifiers(controlOption),
            static_cast<unsigned>(ControlMask | Mod1Mask));
}

TEST(X11HotKeyOpen, NoDisplayGivesNone) {
  EXPECT_EQ(X11GlobalHotKey::open(":999"), nullptr);
}

}  // namespace
}  // namespace oskavel

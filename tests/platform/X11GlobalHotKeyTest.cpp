/*
 * Checks global hot keys on a private X server. A second client, the typist, plays the keyboard
 * through XTest, while the hot key object reports presses by id as the event loop spins. Later
 * tests cover a chord already taken by another client, the mapping from Linux codes to X11, and a
 * display that cannot be opened.
 */
#include "platform/linux/X11GlobalHotKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <linux/input-event-codes.h>

#include "support/common/Installed.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbServer.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace oskavel {
namespace {

constexpr uint32_t keyR = KEY_R;
constexpr uint32_t keyT = KEY_T;
constexpr HotKeyModifiers ctrlAlt{.ctrl = true, .alt = true};

class X11HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
    typist = XOpenDisplay(server.display().c_str());
    ASSERT_NE(typist, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp has skipped the test, and then no connection was opened.
    if (typist) {
      XCloseDisplay(typist);
    }
  }

  // Plays key presses and releases as a keyboard would, from another client.
  void type(const std::vector<std::pair<KeySym, bool>>& keys) {
    // Key symbols are turned into key codes through the server's own layout, so the steps can name
    // keys by meaning.
    for (auto [sym, down] : keys) {
      XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, sym), down ? True : False, 0);
    }
    // Returns once the server has handled all the fake events, so one batch is complete before the
    // next begins.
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
  ASSERT_TRUE(hotKey->registerHotKey(7, keyR, ctrlAlt));
  // Ctrl+Alt+T ends each step: its press comes after whatever the step set off.
  ASSERT_TRUE(hotKey->registerHotKey(8, keyT, ctrlAlt));
  auto endOfStep = [&] {
    // Counts the earlier end marks, so the wait below is for a new one. When it arrives, presses
    // from before it have been reported too, which lets a test show that something did not happen.
    const auto marks = std::count(pressed.begin(), pressed.end(), 8u);
    type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_t, true}, {XK_t, false}});
    type({{XK_Alt_L, false}, {XK_Control_L, false}});
    return spinUntil([&] { return std::count(pressed.begin(), pressed.end(), 8u) > marks; });
  };

  // Held R: the second press without a release is auto-repeat, not a new press.
  type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_r, true}, {XK_r, true}});
  // The modifiers are let go before R, and this must not produce another press either.
  type({{XK_Alt_L, false}, {XK_Control_L, false}, {XK_r, false}});
  ASSERT_TRUE(endOfStep());
  // The list keeps growing over the whole test, so each check also confirms the earlier steps.
  EXPECT_EQ(pressed, (std::vector<uint32_t>{7, 8}));

  // With NumLock on the chord still matches.
  type({{XK_Num_Lock, true}, {XK_Num_Lock, false}});
  // NumLock adds a modifier bit of its own, and an X11 grab matches the exact set of modifiers, so
  // a grab for Ctrl+Alt alone would miss this press.
  type({{XK_Control_L, true}, {XK_Alt_L, true}, {XK_r, true}, {XK_r, false}});
  // Switches NumLock off again, so the next step starts from the plain state.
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
  // Makes sure that the server has the grab before the other client tries. Otherwise the request
  // could still be waiting in this connection's buffer.
  XSync(typist, False);

  auto hotKey = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(hotKey);
  // X11 gives a key and modifier combination to one client at a time, so the refusal must be
  // reported to the caller.
  EXPECT_FALSE(hotKey->registerHotKey(1, keyR, ctrlAlt));
  // Another chord is still free.
  EXPECT_TRUE(hotKey->registerHotKey(2, KEY_Q, HotKeyModifiers{.ctrl = true, .shift = true}));
}

TEST(X11HotKeyMapping, LinuxKeyCodesAndModifiersMapToX11) {
  // X11 codes are the Linux codes plus 8, so KEY_R, 19, becomes 27. The highest X11 code is 255,
  // so 247 is the last that fits. 248 would give 256 and maps to 0, which stands for no key, as
  // does 0 itself.
  const struct {
    uint32_t code;
    int x11;
  } keys[] = {{KEY_R, 27},  {KEY_A, 38}, {KEY_1, 10}, {KEY_MINUS, 20},
              {KEY_F1, 67}, {0, 0},      {247, 255},  {248, 0}};
  for (const auto& key : keys) {
    EXPECT_EQ(X11GlobalHotKey::x11KeyCode(key.code), key.x11) << key.code;
  }
  // Alt corresponds to Mod1 and Super to Mod4. Having no modifiers gives an empty mask.
  const struct {
    HotKeyModifiers modifiers;
    unsigned mask;
  } masks[] = {
      {ctrlAlt, ControlMask | Mod1Mask},
      {{.shift = true, .super = true}, ShiftMask | Mod4Mask},
      {{}, 0},
  };
  for (const auto& m : masks) {
    EXPECT_EQ(X11GlobalHotKey::x11Modifiers(m.modifiers), m.mask);
  }
}

TEST(X11HotKeyOpen, NoDisplayGivesNone) {
  // A server that cannot be reached gives a null pointer and not an exception, so callers have to
  // check the result.
  EXPECT_EQ(X11GlobalHotKey::open(":999"), nullptr);
}

}  // namespace
}  // namespace oskavel

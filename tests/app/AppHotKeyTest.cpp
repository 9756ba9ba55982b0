// The recenter hot key through the application delegate on a real X server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/AppDelegate.h"
#include "app/AppFakes.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "support/common/Installed.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbServer.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace oskavel::test {
namespace {

// Two clients share one X server: the hot key backend, and `other`, which types the keys or holds
// a competing grab.
class AppHotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
    other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    defaults.set("welcomed", true);
  }
  void TearDown() override {
    // Still null when SetUp skipped the test, as GoogleTest runs TearDown even then.
    if (other) {
      XCloseDisplay(other);
    }
  }

  std::unique_ptr<AppDelegate> make(GlobalHotKey* backend) {
    AppEnvironment environment;
    environment.defaults = &defaults;
    // The fixture keeps its own share, so a test can move and inspect the same engine the delegate
    // works on.
    controller = std::make_shared<FakeAppChair>(trace);
    controller->chair.status = MenuSnapshot::Status::running;
    environment.chair = controller;
    environment.makeStatusItem = [this] { return std::make_unique<FakeStatusItem>(trace); };
    environment.hotKeyBackend = backend;
    return std::make_unique<AppDelegate>(environment);
  }

  // Ctrl+Alt+`key` goes down, or comes up again.
  void chord(bool down, KeySym key = XK_r) {
    const KeySym order[] = {XK_Control_L, XK_Alt_L, key};
    for (int i = 0; i < 3; ++i) {
      // Modifiers go down before the key and come up after it: Control, Alt, R down, then R, Alt,
      // Control up. A key grab matches on the modifiers already held when the key goes down.
      const KeySym sym = down ? order[i] : order[2 - i];
      XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), down ? True : False, 0);
    }
    // Waits until the server has processed the events; the application may still have to read
    // them.
    XSync(other, False);
  }
  void typeChord(KeySym key = XK_r) {
    chord(true, key);
    chord(false, key);
  }

  // Feeds as many identical frames as a recenter takes, so that isRecentering() is false
  // afterwards and a later true comes from a new request.
  static void seat(Engine& engine) {
    for (int64_t i = 0; i < engine.settings.recenterFrames; ++i) {
      engine.handle({{0, 0, 0, 0, 0, 0, 0}, "plain"});
    }
  }

  XvfbServer server;
  Display* other = nullptr;
  MemoryDefaults defaults;
  std::shared_ptr<FakeAppChair> controller;
  std::vector<std::string> trace;
};

TEST_F(AppHotKeyTest, CtrlAltRRecentersOnce) {
  // Declared before `app`, which works with a raw pointer to it, so it is destroyed after `app`.
  auto backend = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(backend);
  auto app = make(backend.get());
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(app->recenterHotKey());
  seat(controller->engine);
  ASSERT_FALSE(controller->engine.isRecentering());

  // Ctrl+Alt+T on the same connection marks the end of the press: its report is
  // posted to the main loop after anything the press set off.
  constexpr uint32_t markID = 1000;
  ASSERT_TRUE(backend->registerHotKey(markID, KEY_T, HotKey::recenterModifiers));
  int marks = 0;
  // The capture copies the delegate's handler before the assignment replaces it, so other IDs
  // still reach the application.
  backend->onPressed = [&marks, forward = backend->onPressed](uint32_t id) {
    if (id != markID) {
      forward(id);
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&marks] { ++marks; }, Qt::QueuedConnection);
  };

  chord(true);
  ASSERT_TRUE(spinUntil([&] { return controller->engine.isRecentering(); }));
  // Seated again: the rest of the same press must not recenter a second time.
  seat(controller->engine);
  chord(false);
  typeChord(XK_t);
  // Without this wait the check below could pass merely because a second recenter had not arrived
  // yet.
  ASSERT_TRUE(spinUntil([&] { return marks > 0; }));
  EXPECT_FALSE(controller->engine.isRecentering()) << "one press, one recenter";
  typeChord();
  EXPECT_TRUE(spinUntil([&] { return controller->engine.isRecentering(); })) << "the next press";
}

TEST_F(AppHotKeyTest, AChordHeldByAnotherClientLeavesTheAppRunningWithItsMenuEntry) {
  const int keycode = XKeysymToKeycode(other, XK_r);
  XGrabKey(other, keycode, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  // The grab has to be in place before the backend asks for the same chord: requests on separate
  // connections have no order between them, and X refuses the later grab.
  XSync(other, False);

  auto backend = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(backend);
  auto app = make(backend.get());
  app->applicationDidFinishLaunching();
  EXPECT_EQ(app->recenterHotKey(), nullptr);
  const auto items = StatusMenu::build(app->menuSnapshot());
  EXPECT_EQ(items.front().action, MenuAction::recenter);
  EXPECT_EQ(items.front().shortcut, "Ctrl+Alt+R");

  // Seated first, so the recentering seen below can come from the menu action.
  seat(controller->engine);
  app->perform(MenuAction::recenter);
  EXPECT_TRUE(controller->engine.isRecentering()) << "the menu still recenters";
}

}  // namespace
}  // namespace oskavel::test

// The recenter hot key through the application delegate on a real X server.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/AppDelegate.h"
#include "app/AppFakes.h"
#include "platform/fake/MemoryDefaults.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbServer.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace oskavel::test {
namespace {

class AppHotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.running()) {
      GTEST_SKIP() << "Xvfb could not be started";
    }
    other = XOpenDisplay(server.display().c_str());
    ASSERT_NE(other, nullptr);
    defaults.set("welcomed", true);
  }
  void TearDown() override {
    if (other) {
      XCloseDisplay(other);
    }
  }

  std::unique_ptr<AppDelegate> make(GlobalHotKey* backend) {
    AppEnvironment environment;
    environment.defaults = &defaults;
    environment.makeController = [this](Engine& engine) {
      controller = std::make_shared<FakeShellController>(engine, trace);
      controller->chair.status = MenuSnapshot::Status::running;
      return controller;
    };
    environment.makeStatusItem = [this] { return std::make_unique<FakeStatusItem>(trace); };
    environment.hotKeyBackend = backend;
    return std::make_unique<AppDelegate>(environment);
  }

  void typeChord() {
    for (auto [sym, down] : std::initializer_list<std::pair<KeySym, bool>>{{XK_Control_L, true},
                                                                           {XK_Alt_L, true},
                                                                           {XK_r, true},
                                                                           {XK_r, false},
                                                                           {XK_Alt_L, false},
                                                                           {XK_Control_L, false}}) {
      XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), down ? True : False, 0);
    }
    XSync(other, False);
  }

  static void seat(Engine& engine) {
    for (int64_t i = 0; i < engine.settings.recenterFrames; ++i) {
      engine.handle({{0, 0, 0, 0, 0, 0, 0}, "plain"});
    }
  }

  XvfbServer server;
  Display* other = nullptr;
  MemoryDefaults defaults;
  std::shared_ptr<FakeShellController> controller;
  std::vector<std::string> trace;
};

TEST_F(AppHotKeyTest, CtrlAltRRecentersOnce) {
  auto backend = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(backend);
  auto app = make(backend.get());
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(app->recenterHotKey());
  seat(app->engine());
  ASSERT_FALSE(app->engine().isRecentering());

  typeChord();
  ASSERT_TRUE(spinUntil([&] { return app->engine().isRecentering(); }));
  // Seated again: the same press must not recenter a second time.
  seat(app->engine());
  QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_FALSE(app->engine().isRecentering()) << "one press, one recenter";
  typeChord();
  EXPECT_TRUE(spinUntil([&] { return app->engine().isRecentering(); })) << "the next press";
}

TEST_F(AppHotKeyTest, AChordHeldByAnotherClientLeavesTheAppRunningWithItsMenuEntry) {
  const int keycode = XKeysymToKeycode(other, XK_r);
  XGrabKey(other, keycode, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);

  auto backend = X11GlobalHotKey::open(server.display());
  ASSERT_TRUE(backend);
  auto app = make(backend.get());
  app->applicationDidFinishLaunching();
  EXPECT_EQ(app->recenterHotKey(), nullptr);
  const auto items = StatusMenu::build(app->menuSnapshot());
  EXPECT_EQ(items.front().action, MenuAction::recenter);
  EXPECT_EQ(items.front().shortcut, "Ctrl+Alt+R");

  seat(app->engine());
  app->perform(MenuAction::recenter);
  EXPECT_TRUE(app->engine().isRecentering()) << "the menu still recenters";
}

}  // namespace
}  // namespace oskavel::test

// "Activity…" in the real status menu on a real X server: the window it opens is a
// top-level X window titled "Oskavel Activity", and a second use raises the same one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWindow>
#include <memory>

#include "activity/window/ActivityFixture.h"
#include "activity/window/ActivityWindow.h"
#include "app/AppDelegate.h"
#include "app/AppFakes.h"
#include "app/StatusMenuQt.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbWidgetsMain.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status

namespace oskavel::test {

namespace {

// The Activity window the application would make, over the test's sources.
class TestActivityWindow : public MenuWindow {
 public:
  // Takes the sources by value and moves them on into the window it holds as a member, so wrapper
  // and window live and die together.
  explicit TestActivityWindow(ActivityModel::Sources sources)
      : window(std::move(sources), ActivityWindow::Options{}) {}
  void present() override { window.present(); }
  void refresh() override { window.refresh(); }
  ActivityWindow window;
};

// The titles of the top-level windows the X server knows, as another client sees them.
std::vector<std::string> topLevelTitles(Display* display) {
  std::vector<std::string> titles;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // XQueryTree returns zero on failure, and then there is no list to free. Only direct children of
  // the root are listed, which is where top-level windows sit as long as no window manager wraps
  // them in frames.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return titles;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    XTextProperty name;
    // The order matters: the name is fetched only for a mapped window, so a closed one does not
    // count, and a name that was fetched is freed in the branch below.
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XGetWMName(display, children[i], &name) &&
        name.value) {
      // Built from the pointer and the length in nitems, so the copy does not depend on a
      // terminating zero.
      titles.emplace_back(reinterpret_cast<const char*>(name.value), name.nitems);
      XFree(name.value);
    }
  }
  if (children) {
    XFree(children);
  }
  return titles;
}

class ActivityMenuTest : public ::testing::Test, public ActivityFixture {
 protected:
  void SetUp() override {
    if (!xServer || !xServer->running()) {
      GTEST_SKIP() << "Xvfb could not be started";
    }
    // A connection of the test's own beside Qt's, so that it sees what the server knows and not
    // what Qt believes.
    other = XOpenDisplay(xServer->display().c_str());
    ASSERT_NE(other, nullptr);
    defaults.set("welcomed", true);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no display was opened.
    if (other) {
      XCloseDisplay(other);
    }
  }

  bool shownOnTheServer(const std::string& title) {
    // Asks repeatedly, because Qt maps its window over another connection and the server may learn
    // of it a little later.
    return spinUntil([&] {
      XSync(other, False);
      const auto titles = topLevelTitles(other);
      return std::find(titles.begin(), titles.end(), title) != titles.end();
    });
  }

  Display* other = nullptr;
  MemoryDefaults defaults;
  std::vector<std::string> trace;
  std::shared_ptr<FakeAppChair> controller;
};

TEST_F(ActivityMenuTest, TheMenusActivityItemOpensTheWindow) {
  // On the offscreen platform there would be no X window to find.
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  int made = 0;
  TestActivityWindow* shown = nullptr;
  AppEnvironment environment;
  environment.defaults = &defaults;
  controller = std::make_shared<FakeAppChair>(trace);
  environment.chair = controller;
  environment.makeStatusItem = [this] { return std::make_unique<FakeStatusItem>(trace); };
  // Counts how often a window is made and keeps a plain pointer to it; ownership goes to the
  // caller. The captured locals are declared before the app, so they outlive it.
  environment.makeActivityWindow = [&]() -> std::unique_ptr<MenuWindow> {
    ++made;
    auto window = std::make_unique<TestActivityWindow>(sources());
    shown = window.get();
    return window;
  };
  AppDelegate app(environment);
  app.applicationDidFinishLaunching();

  QMenu& menu = *app.menu();
  // The menu is updated first, so the search below sees the items as they are when a user opens
  // it.
  app.menuNeedsUpdate(menu);
  QAction* activity = nullptr;
  for (QAction* action : menu.actions()) {
    if (action->text() == QStringLiteral("Activity\u2026")) {
      activity = action;
    }
  }
  ASSERT_TRUE(activity);
  ASSERT_TRUE(activity->isEnabled());
  activity->trigger();

  ASSERT_TRUE(shown);
  ActivityWindow& window = shown->window;
  EXPECT_TRUE(window.isWindow());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Oskavel Activity"));
  // windowHandle() is null until the native window exists, so it is tested before isExposed().
  ASSERT_TRUE(
      spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
  EXPECT_TRUE(shownOnTheServer("Oskavel Activity"));
  EXPECT_TRUE(window.reloadTimerRunning());

  // Closed, then chosen again: the same window comes back.
  window.close();
  // Waits until the window is really hidden; otherwise the visibility checks after the second
  // trigger could pass on the first showing.
  ASSERT_TRUE(spinUntil([&] { return !window.isVisible(); }));
  activity->trigger();
  // Still one: the factory was not called a second time, so the pointer taken above is the window
  // that came back.
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(shownOnTheServer("Oskavel Activity"));
  app.applicationWillTerminate();
}

}  // namespace
}  // namespace oskavel::test

// The Settings window on a real X server: "Settings…" in the real status menu opens
// it, a drag on the scroll pad with real pointer events (XTest) moves an edge into the
// preferences file and the engine, and Ctrl+, opens it from another window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWindow>
#include <memory>

#include "settings/EdgePad.h"
#include "settings/SettingsWindow.h"
#include "settings/ViewFlip.h"
#include "settings/presenters/SettingsAppFixture.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XvfbWidgetsMain.h"

// Last: Xlib's macros would rewrite the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Status

namespace oskavel::test {

namespace {

class SettingsMenuTest : public ::testing::Test, public SettingsAppFixture {
 protected:
  void SetUp() override {
    if (!xServer || !xServer->running()) {
      GTEST_SKIP() << "Xvfb could not be started";
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    other = XOpenDisplay(xServer->display().c_str());
    ASSERT_NE(other, nullptr);
  }
  void TearDown() override {
    if (other) {
      XCloseDisplay(other);
    }
  }

  QAction* menuItem(const QString& title) {
    QMenu& menu = *app->menu();
    app->menuNeedsUpdate(menu);
    for (QAction* action : menu.actions()) {
      if (action->text() == title) {
        return action;
      }
    }
    return nullptr;
  }

  static bool exposed(QWidget& window) {
    return spinUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); });
  }

  // The pointer to a point of the screen, as a person's mouse would move it.
  void pointerTo(QPoint global) {
    XTestFakeMotionEvent(other, -1, global.x(), global.y(), 0);
    XSync(other, False);
  }
  void button(bool down) {
    XTestFakeButtonEvent(other, 1, down ? True : False, 0);
    XSync(other, False);
  }
  void chord(std::initializer_list<std::pair<KeySym, bool>> keys) {
    for (auto [sym, down] : keys) {
      XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), down ? True : False, 0);
    }
    XSync(other, False);
  }

  Display* other = nullptr;
};

TEST_F(SettingsMenuTest, TheMenuOpensTheWindowAndAPadDragMovesTheForwardEdge) {
  launch();
  QAction* settings = menuItem(QStringLiteral("Settings\u2026"));
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->isEnabled());
  settings->trigger();
  ASSERT_TRUE(app->settingsPresenter());
  SettingsWindow& window = app->settingsPresenter()->window();
  ASSERT_TRUE(exposed(window));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Oskavel Settings"));
  ScrollEdgePanel& panel = app->settingsPresenter()->panel();

  // From the forward edge's handle up to 40 degrees of lean, in a few steps.
  EdgePad& pad = panel.scrollPad();
  const ViewRect bounds{0, 0, static_cast<double>(pad.width()), static_cast<double>(pad.height())};
  const ViewFlip flip{bounds.height};
  const QPoint from = pad.mapToGlobal(
      flip.toWidget(pad.model().anchor(bounds, EdgePadModel::Side::forward)).toPoint());
  const QPoint to = pad.mapToGlobal(flip.toWidget(pad.model().toPoints(bounds, {0, 40})).toPoint());
  pointerTo(from);
  ASSERT_TRUE(spinUntil([&] { return pad.underMouse(); })) << "the pointer is over the pad";
  button(true);
  ASSERT_TRUE(spinUntil([&] { return pad.model().dragging().has_value(); }));
  for (int step = 1; step <= 4; ++step) {
    pointerTo(from + (to - from) * step / 4);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  button(false);
  ASSERT_TRUE(spinUntil([&] { return !pad.model().dragging(); }));

  EXPECT_EQ(stored().doubleValue("edgeForward"), 40);
  EXPECT_EQ(stored().doubleValue("edgeRamp"), 6);
  EXPECT_EQ(controller->engine.settings.scrollEdgeY.positive, 40);
  EXPECT_EQ(panel.values().forward, 40);
}

TEST_F(SettingsMenuTest, CtrlCommaOpensTheWindowFromAnotherOfTheApplicationsWindows) {
  launch();
  QWidget another;
  another.setWindowTitle(QStringLiteral("Another Oskavel window"));
  another.resize(200, 100);
  another.show();
  ASSERT_TRUE(exposed(another));
  another.activateWindow();
  ASSERT_TRUE(spinUntil([&] { return another.isActiveWindow(); }));

  chord({{XK_Control_L, true}, {XK_comma, true}, {XK_comma, false}, {XK_Control_L, false}});
  ASSERT_TRUE(spinUntil([&] { return app->settingsPresenter() != nullptr; }));
  EXPECT_TRUE(exposed(app->settingsPresenter()->window()));
}

}  // namespace
}  // namespace oskavel::test

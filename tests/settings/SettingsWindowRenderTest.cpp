// The Settings window drawn offscreen in each mode and appearance; the pictures are
// written to the build folder to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/GeneralTab.h"
#include "settings/ScrollEdgePanel.h"
#include "settings/SettingsLooks.h"
#include "settings/SettingsTabBar.h"
#include "settings/SettingsWindow.h"
#include "settings/ZoomTab.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

// Values a user has tuned: a longer forward lean, a wider left turn, a shorter ramp.
EdgeValues tuned() {
  EdgeValues v;
  v.forward = 40;
  v.rampForward = 10;
  v.back = 18;
  v.turnLeft = 14;
  v.rampTurn = 8;
  v.right = 28;
  v.left = 44;
  return v;
}

// Each test runs once for each Look that INSTANTIATE_TEST_SUITE_P passes in at the end. The
// panel's clock is the fixture's own `now`, so its time moves only when a test moves it.
class SettingsWindowRender : public ::testing::TestWithParam<Look> {
 protected:
  // The application's palette is set before a test body makes its window, so the widgets are built
  // and drawn in the look under test.
  void SetUp() override { QApplication::setPalette(GetParam().palette()); }

  // The panel's clock captures the fixture by `this`, so a window must not outlive it. The tests
  // hold theirs in a local variable, which goes before the fixture does.
  std::unique_ptr<SettingsWindow> makeWindow(const EdgeValues& values = {}, double speed = 1.0) {
    auto window = std::make_unique<SettingsWindow>(std::make_unique<ScrollEdgePanel>(
        values, EdgeValues{}, speed, true, [this] { return now; }));
    auto* general = new GeneralTab(QStringLiteral("0.1.0"),
                                   QStringLiteral("\u2022  Oskavel on Linux: the chair scrolls, "
                                                  "zooms, points, clicks and plays WASD games.\n"
                                                  "\u2022  Recenter from the tray menu or with "
                                                  "Ctrl+Alt+R."));
    general->show({false, true, true, true});
    general->setCheckForUpdates([] {});
    auto* zoom = new ZoomTab;
    zoom->showSelected(1);
    window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), zoom);
    window->addTab(QStringLiteral("Oskavels"), QStringLiteral("chair"), new QWidget);
    window->addTab(QStringLiteral("Wi-Fi"), QStringLiteral("network-wireless"), new QWidget);
    window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), general);
    // Shown last, with all tabs in place, because the window measures its pages when it opens.
    window->showWindow();
    return window;
  }

  // Lean and turn around the right edge with the knees rocking, for two seconds.
  void moveAbout(ScrollEdgePanel& panel) {
    int i = 0;
    panel.readAxes = [&i] {
      // The angle ends at 119 * 0.05 = 5.95, just short of a full turn. Center swings from -5 to
      // 13, pitch from -18 to 42 and yaw from 40 to about -34. The factors 1.3 and 0.7 keep the
      // axes out of step, so the path curves instead of running back over one line.
      const double a = i * 0.05;
      return AxisValues{{Axis::center, 9 * std::sin(a) + 4},
                        {Axis::pitch, 30 * std::sin(a * 1.3) + 12},
                        {Axis::yaw, 40 * std::sin(a * 0.7)}};
    };
    for (; i < 120; ++i) {
      // The clock moves before each pass, so the pass finds a sixtieth of a second gone. The
      // passes are called directly and need no running event loop.
      now += 1.0 / 60;
      panel.livePass();
    }
  }

  // Draws the widget at both scales, writes each picture and returns the one at ratio 2, the last
  // drawn. The pixel checks in the tests therefore read the double-size image.
  QImage save(QWidget& widget, const QString& name) {
    QImage sharp;
    for (double ratio : {1.0, 2.0}) {
      const QImage image = renderWidget(widget, ratio);
      EXPECT_EQ(image.width(), static_cast<int>(widget.width() * ratio));
      const QString file = QStringLiteral(OSKAVEL_PNG_DIR "/settings-%1-%2@%3x.png")
                               .arg(name, QString::fromUtf8(GetParam().name))
                               .arg(ratio);
      EXPECT_TRUE(image.save(file)) << file.toStdString();
      sharp = image;
    }
    return sharp;
  }

  // A pixel of the pad in the rendered window, by the pad's own points.
  static QColor padPixel(ScrollEdgePanel& panel, const QImage& window, QPointF at) {
    // The point goes from the pad to the window and then to device pixels: one at (50, 80) in the
    // window is pixel (100, 160) at ratio 2. The image must show the whole window, not the pad
    // alone.
    const QPointF p = panel.scrollPad().mapTo(panel.window(), at) * window.devicePixelRatio();
    return window.pixelColor(p.toPoint());
  }

  // Goes by the look's name, so it depends on the spelling in `looks`.
  bool dark() const { return std::string(GetParam().name) == "dark"; }

  double now = 1000;
};

TEST_P(SettingsWindowRender, ScrollFresh) {
  auto window = makeWindow();
  ScrollEdgePanel& panel = window->scrollPanel();
  const QImage image = save(*window, QStringLiteral("scroll-fresh"));
  // Near the pad's corner the heat map shows full speed; at its centre, none.
  const QColor corner = padPixel(panel, image, {30, 30});
  const QColor centre = padPixel(panel, image, {panel.scrollPad().width() / 2.0 + 40, 130});
  // The colours are compared by channel and not by exact value, so the same two limits serve both
  // looks. Only the lightness of the centre has to differ between them.
  EXPECT_GT(corner.blue(), corner.red() + 20) << "blue heat";
  EXPECT_LT(std::abs(centre.red() - centre.blue()), 12) << "grey centre";
  EXPECT_EQ(centre.lightness() < 100, dark());
}

TEST_P(SettingsWindowRender, ScrollEdited) {
  auto window = makeWindow(tuned(), 1.5);
  ScrollEdgePanel& panel = window->scrollPanel();
  panel.setSideSki(true);
  moveAbout(panel);
  const QImage image = save(*window, QStringLiteral("scroll-edited"));
  ASSERT_TRUE(panel.scrollPad().model().value());
  // The 120 passes are more than the trail holds: the last 90 remain, a second and a half at 60
  // passes a second.
  EXPECT_EQ(panel.scrollPad().model().trail().size(), 90u);
  EXPECT_TRUE(panel.yawLive().text().startsWith(QStringLiteral("Now: ")));
}

TEST_P(SettingsWindowRender, WasdFresh) {
  auto window = makeWindow();
  ScrollEdgePanel& panel = window->scrollPanel();
  panel.setWasd(true);
  panel.setStopGap(PadSides{6, 6, 3, 3});
  const QImage image = save(*window, QStringLiteral("wasd-fresh"));
  const QColor corner = padPixel(panel, image, {30, 30});
  // The same point that must be blue in ScrollFresh has to be near grey here.
  EXPECT_LT(std::abs(corner.red() - corner.blue()), 12) << "no heat map in WASD mode";
}

TEST_P(SettingsWindowRender, WasdEdited) {
  auto window = makeWindow(tuned());
  ScrollEdgePanel& panel = window->scrollPanel();
  panel.setWasd(true);
  // Four different sides, so a picture with two of them swapped can be told apart.
  panel.setStopGap(PadSides{8, 4, 5, 2});
  moveAbout(panel);
  save(*window, QStringLiteral("wasd-edited"));
  EXPECT_TRUE(panel.scrollPad().model().stopBox());
}

TEST_P(SettingsWindowRender, ZoomAndGeneral) {
  auto window = makeWindow();
  window->selectTab(QStringLiteral("Zoom"));
  save(*window, QStringLiteral("zoom"));
  window->selectTab(QStringLiteral("General"));
  save(*window, QStringLiteral("general"));
  // Checked once, since the window keeps one size for all its tabs.
  EXPECT_LT(window->height(), 700);

  // The keyboard on the tabs: the chosen one carries the focus ring.
  window->activateWindow();
  // Activation arrives through the event loop, and hasFocus() is true only in the active window,
  // so the test waits for it before it sets the focus.
  ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == window.get(); }));
  // The reason matters: for Tab focus Qt marks the window as used by keyboard, which a style may
  // require before it draws a focus ring.
  window->tabBar().setFocus(Qt::TabFocusReason);
  save(*window, QStringLiteral("general-tabs-focused"));
  EXPECT_TRUE(window->tabBar().hasFocus());
}

TEST_P(SettingsWindowRender, OpensInsideTheScreenAreaItsPagesScrollingWhereItIsShort) {
  auto window = makeWindow();
  window->close();
  // The size the window takes with room to spare. The rows below compare against it to tell
  // whether the window was cut down.
  const QSize whole = window->size();
  // The first area is 1920x1080 halved to 960x540, less 28 points for the panel. The second starts
  // at x = 1920, so a placement that counted from zero would miss it.
  const struct {
    const char* what;
    QRect area;
    bool scrolls;
  } screens[] = {
      {"1080p at scale 2, under a panel", QRect(0, 28, 960, 512), true},
      {"a second screen on the right", QRect(1920, 0, 1920, 1200), false},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.what);
    window->placeOn(screen.area, true);
    window->show();  // where it was placed: the test's screens are not the platform's
    // Lets the layout settle, so the scroll bar's visibility and the frame are final when checked.
    QApplication::processEvents();
    EXPECT_TRUE(screen.area.contains(window->frameGeometry()));
    auto* pages = window->findChild<QScrollArea*>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->verticalScrollBar()->isVisible(), screen.scrolls);
    EXPECT_EQ(window->size() == whole, !screen.scrolls);
    if (screen.scrolls) {
      save(*window, QStringLiteral("short-screen"));
      // The page's foot is there to scroll to.
      pages->verticalScrollBar()->setValue(pages->verticalScrollBar()->maximum());
      // Scrolled to the end, the page's bottom edge must meet the viewport's bottom edge exactly:
      // nothing is cut off and no gap is left.
      EXPECT_EQ(pages->widget()->mapTo(pages->viewport(), QPoint(0, pages->widget()->height())).y(),
                pages->viewport()->height());
    }
    window->close();
  }
}

// The look's name becomes the end of the test's name, as in ScrollFresh/dark. GoogleTest needs
// these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Looks, SettingsWindowRender, ::testing::ValuesIn(looks),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace oskavel::test

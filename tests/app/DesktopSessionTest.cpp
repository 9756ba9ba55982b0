// The application delegate on a real X server: the tray that comes and goes, the menu's
// texts as the desktop reads them, the fallback window's icon.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppFakes.h"
#include "app/NoTrayWindow.h"
#include "app/QtStatusItems.h"
#include "platform/linux/DesktopTrayHost.h"
#include "support/common/Installed.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XEmbedTrayManager.h"

// Xlib last: its macros (None, Bool, Status) break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace oskavel::test {
namespace {

// Qt's warnings while a test runs.
std::vector<std::string> warnings;
// Qt takes a plain function pointer here, which cannot carry the fixture along, so the warnings go
// to a namespace-level list. Messages of other types are dropped while this handler is installed.
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg) {
    warnings.push_back(message.toStdString());
  }
}

class DesktopSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip comes before the handler is installed, so a skipped test leaves Qt's message
    // handling as it was.
    OSKAVEL_SKIP_UNLESS_INSTALLED(!qgetenv("DISPLAY").isEmpty(),
                                  "Xvfb or dbus-daemon could not be started");
    warnings.clear();
    previousHandler = qInstallMessageHandler(keepWarnings);
  }
  void TearDown() override {
    // TearDown() also runs after a skip in SetUp(); previousHandler is then still null and there
    // is nothing to put back.
    if (previousHandler) {
      qInstallMessageHandler(previousHandler);
    }
  }

  // The delegate as main() builds it, on fakes for the chair and without services.
  std::unique_ptr<AppDelegate> make(TrayHost& host) {
    AppEnvironment environment;
    // The environment holds a plain pointer, so the defaults must outlive the delegate. They do:
    // the fixture owns them and the delegate is a local of the test.
    environment.defaults = &defaults;
    environment.sink = std::make_shared<RecordingSink>();
    controller = std::make_shared<FakeAppChair>(trace);
    environment.chair = controller;
    // The host is asked at each call, not once, so one delegate can get a tray item now and a
    // window later. The lambda keeps a reference to the host, which is why the tests declare the
    // host before the delegate.
    environment.makeStatusItem = [this, &host]() -> std::unique_ptr<StatusItem> {
      if (host.available()) {
        return std::make_unique<TrayStatusItem>();
      }
      return std::make_unique<WindowStatusItem>(defaults.boolValue("showInDock"));
    };
    environment.trayHost = &host;
    defaults.set("welcomed", true);
    return std::make_unique<AppDelegate>(environment);
  }

  MemoryDefaults defaults;
  std::vector<std::string> trace;
  std::shared_ptr<FakeAppChair> controller;
  QtMessageHandler previousHandler = nullptr;
};

TEST_F(DesktopSessionTest, ATrayThatStartsLaterTakesTheIconAndItsGoingBringsTheWindowBack) {
  DesktopTrayHost host;
  auto app = make(host);
  app->applicationDidFinishLaunching();
  // Once the session bus has said it has no tray either.
  ASSERT_TRUE(spinUntil([&] { return app->statusItem() != nullptr; }));
  // The cast doubles as the check of which kind of item is in place. The delegate replaces its
  // item at every switch, so the pointer has to be fetched again after each one.
  auto* window = dynamic_cast<WindowStatusItem*>(app->statusItem());
  ASSERT_NE(window, nullptr) << "no tray yet: the fallback window";
  EXPECT_TRUE(window->window().isVisible());

  // Held by pointer so that the tray can be taken away in mid-test with reset(). owning() is
  // checked first, so that a panel that failed to become the tray is not mistaken for a delegate
  // that missed it.
  auto panel = std::make_unique<XEmbedTrayManager>(qgetenv("DISPLAY").toStdString());
  ASSERT_TRUE(panel->owning());
  ASSERT_TRUE(spinUntil([&] { return app->statusItem()->isTray(); }));
  auto* tray = dynamic_cast<TrayStatusItem*>(app->statusItem());
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->tray().isVisible());
  EXPECT_FALSE(tray->tray().icon().isNull());
  EXPECT_EQ(tray->tray().toolTip(),
            QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)"));

  panel.reset();
  ASSERT_TRUE(spinUntil([&] { return !app->statusItem()->isTray(); }));
  window = dynamic_cast<WindowStatusItem*>(app->statusItem());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(spinUntil([&] { return window->window().isVisible(); }));
  app->applicationWillTerminate();
}

TEST_F(DesktopSessionTest, TheTrayIconIsShownOnlyWithItsImage) {
  // Here the panel exists before the delegate launches, so the first status item is already a tray
  // icon and no wait is needed.
  XEmbedTrayManager panel(qgetenv("DISPLAY").toStdString());
  DesktopTrayHost host;
  ASSERT_TRUE(host.available());
  auto app = make(host);
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(app->statusItem()->isTray());
  EXPECT_TRUE(dynamic_cast<TrayStatusItem&>(*app->statusItem()).tray().isVisible());
  // Qt logs "No Icon set" when a tray icon is made visible before it has an image, so the icon has
  // to be set first.
  for (const std::string& warning : warnings) {
    EXPECT_EQ(warning.find("No Icon set"), std::string::npos) << warning;
  }
  app->applicationWillTerminate();
}

TEST_F(DesktopSessionTest, MenuTextsReadAsWrittenAmpersandsIncluded) {
  DesktopTrayHost host;
  auto app = make(host);
  app->applicationDidFinishLaunching();
  QMenu& menu = *app->menu();
  // The menu is never opened in this test, so its update is called by hand before the texts are
  // read.
  app->menuNeedsUpdate(menu);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
  ASSERT_NE(accessible, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < accessible->childCount(); ++i) {
    names.push_back(accessible->child(i)->text(QAccessible::Name).toStdString());
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "Scroll & Zoom"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "WASD (games)"), names.end());
  // Qt reads a single & in an action's text as the mark of a shortcut letter and does not show it;
  // a literal one has to be written as &&.
  for (const std::string& name : names) {
    EXPECT_EQ(name.find("Scroll Zoom"), std::string::npos) << "the & was taken for a mnemonic";
  }
  app->applicationWillTerminate();
}

// On an X11 tray the mark is inked for the panel it sits in, as the screen shows it.
TEST_F(DesktopSessionTest, TheTrayMarkIsInkedForThePanelItIsDockedIn) {
  for (const uint32_t rgb : {0x2b2b2bu, 0xe8e8e8u}) {
    // Names the failing round in the output, as a decimal number: 0x2b2b2b prints as 2829099.
    SCOPED_TRACE(rgb);
    XEmbedTrayManager panel(qgetenv("DISPLAY").toStdString(), rgb);
    ASSERT_TRUE(panel.owning());
    const QColor panelColor = QColor::fromRgb(rgb);
    TrayStatusItem item;
    item.setMark(MarkPicture{});
    // The panel belongs to this test and acts when pumped, so pump() sits inside the wait to let
    // the docking go on.
    ASSERT_TRUE(spinUntil([&] {
      panel.pump();
      return item.panelColor() == panelColor;
    })) << "read from the screen once docked";
    const MarkInk ink = item.ink();
    EXPECT_FALSE(ink.outline) << "the panel is known: no outline is needed";
    EXPECT_GE(MarkInk::contrast(ink.ink, panelColor), 3.0);

    // What the screen shows at the icon: the mark, standing out from the panel.
    QScreen* screen = QGuiApplication::primaryScreen();
    // best is kept across grabs and only grows, so one pixel reaching 3 in any of them ends the
    // wait. An empty grab runs neither loop and leaves it as it was.
    double best = 1;
    ASSERT_TRUE(spinUntil([&] {
      panel.pump();
      // The geometry is read anew for each grab, as the icon may still be moving into place.
      // Window 0 in the grab means the whole screen, so the picture includes the panel around the
      // mark.
      const QRect where = item.tray().geometry();
      const QImage shown =
          screen->grabWindow(0, where.x(), where.y(), where.width(), where.height()).toImage();
      for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
          best = std::max(best, MarkInk::contrast(shown.pixelColor(x, y), panelColor));
        }
      }
      return best >= 3;
    })) << "the most the mark stands out: "
        << best;
  }
}

// The icons of _NET_WM_ICON: (width, height, then width x height ARGB pixels) repeated.
struct WindowIcon {
  unsigned long width = 0, height = 0;
  std::vector<unsigned long> pixels;
};

// Reads the property over an X connection of its own. The list is empty when the display cannot be
// opened or the property is missing or not in 32-bit format.
std::vector<WindowIcon> windowIcons(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  std::vector<WindowIcon> icons;
  if (display == nullptr) {
    return icons;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so 1 << 22 allows for 16 MiB of icons in one call.
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 22,
                     False, XA_CARDINAL, &type, &format, &count, &after, &data);
  // Xlib returns 32-bit property items as an array of C longs, even where a long has 64 bits, so
  // uint32_t would misread them.
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  // Each step needs two values for the header and then skips the pixels: a 16x16 icon at 0 takes 2
  // + 256 values, so the next header is at 258.
  for (unsigned long at = 0; data != nullptr && format == 32 && at + 2 <= count;) {
    WindowIcon icon{values[at], values[at + 1], {}};
    const unsigned long size = icon.width * icon.height;
    // An icon that claims more pixels than were read is dropped, which keeps the copy below within
    // the data.
    if (at + 2 + size > count) {
      break;
    }
    icon.pixels.assign(values + at + 2, values + at + 2 + size);
    icons.push_back(icon);
    at += 2 + size;
  }
  if (data != nullptr) {
    XFree(data);
  }
  XCloseDisplay(display);
  return icons;
}

TEST_F(DesktopSessionTest, TheFallbackWindowCarriesTheOskavelMarkAsItsIcon) {
  WindowStatusItem item(false);
  ASSERT_TRUE(spinUntil([&] { return item.window().isVisible(); }));
  // Lets Qt work off its pending events before the property is read over the second connection.
  QCoreApplication::processEvents();
  const std::vector<WindowIcon> icons = windowIcons(item.window().winId());
  ASSERT_FALSE(icons.empty()) << "_NET_WM_ICON is set";
  bool hasLarge = false;
  for (const WindowIcon& icon : icons) {
    ASSERT_EQ(icon.width, icon.height);
    // Smaller icons are only checked for being square. hasLarge makes the test fail if no icon
    // reaches 48, as nothing would have been sampled.
    if (icon.width < 48) {
      continue;
    }
    hasLarge = true;
    // The teal card at the left edge's middle, the white seat stroke near the bottom.
    const auto pixel = [&](double x, double y) {
      // Takes fractions of the side, below 1 to stay in range. For a 64x64 icon, (0.5, 0.898) is
      // column 32 of row 57, index 3680. The mask drops the upper half of a 64-bit long, which may
      // hold copies of the sign bit.
      return icon.pixels[static_cast<size_t>(y * icon.height) * icon.width +
                         static_cast<size_t>(x * icon.width)] &
             0xffffffffUL;
    };
    EXPECT_EQ(pixel(0.2, 0.5), 0xff2b6f7eUL) << icon.width;
    EXPECT_EQ(pixel(0.5, 0.898), 0xffffffffUL) << icon.width;
    EXPECT_EQ(pixel(0.01, 0.01) >> 24, 0UL) << "rounded corners are transparent";
  }
  EXPECT_TRUE(hasLarge);
}

}  // namespace
}  // namespace oskavel::test

/*
 * Exercises the two ways of showing the application's status: a small window with a menu button
 * where there is no tray, and a tray icon otherwise. Both are given a MarkPicture, and the tests
 * then look at what results, be it widgets, window flags, an icon name or pixels. The tray tests
 * change the environment or the palette, which belong to the whole process, and put them back at
 * the end.
 */
#include "app/QtStatusItems.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/NoTrayWindow.h"
#include "app/OskavelMark.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

TEST(QtStatusItemsTest, WithoutATrayAWindowShowsTheMarkTheStatusAndTheMenuOnAButton) {
  WindowStatusItem item(false);
  QMenu menu;
  menu.addAction(QStringLiteral("Quit Oskavel"));
  item.setMenu(&menu);
  item.setMark(MarkPicture{});
  item.setToolTip(QStringLiteral("Demo mode (no chair connected)"));
  NoTrayWindow& window = item.window();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Oskavel"));
  EXPECT_EQ(window.status().text(), QStringLiteral("Demo mode (no chair connected)"));
  EXPECT_TRUE(window.note().isVisible());
  EXPECT_EQ(window.note().text(),
            QStringLiteral("No system tray was found, so Oskavel's menu is here."));
  EXPECT_EQ(window.mark().accessibleName(), QStringLiteral("Oskavel"));
  EXPECT_EQ(window.focusWidget(), &item.button()) << "Space opens the menu at once";
  // A small window, yet with room for everything in it.
  EXPECT_LT(window.width(), 520);
  EXPECT_LT(window.height(), 240);
  for (QWidget* part :
       std::initializer_list<QWidget*>{&window.status(), &window.note(), &item.button()}) {
    // A part narrower than its minimum hint would have its text cut off, so the upper bounds on
    // the window's size cannot be met by squeezing.
    EXPECT_GE(part->width(), part->minimumSizeHint().width());
  }

  item.button().click();
  // The event loop has to run before the menu is up, so the test waits instead of checking
  // straight after the click.
  EXPECT_TRUE(spinUntil([&] { return menu.isVisible(); })) << "the button opens the menu";
  EXPECT_GE(menu.geometry().top(), item.button().mapToGlobal(QPoint(0, 0)).y())
      << "under the button";
  menu.hide();

  item.setMark(MarkPicture{{}, true});
  EXPECT_TRUE(window.mark().picture().disabled);
  EXPECT_FALSE(window.title().isVisible());
  item.setTitle(QStringLiteral("\u21BA"));
  EXPECT_TRUE(window.title().isVisible());
  EXPECT_EQ(window.title().text(), QStringLiteral("\u21BA"));
  // An empty title hides the label again, so it takes no room while there is nothing to say.
  item.setTitle({});
  EXPECT_FALSE(window.title().isVisible());
}

TEST(QtStatusItemsTest, ClosingTheWindowAsksAndTheWindowStaysUntilTheAnswer) {
  WindowStatusItem item(false);
  int asked = 0;
  item.onCloseRequest = [&] { ++asked; };
  // QWidget::close() returns false when the close event is ignored, which leaves the window open
  // while the callback asks.
  EXPECT_FALSE(item.window().close()) << "the close is left to the question";
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(item.window().isVisible()) << "the way to the menu stays";
}

TEST(QtStatusItemsTest, ShowInDockDecidesWhetherTheWindowIsInTheTaskbar) {
  WindowStatusItem hidden(false);
  // Qt::Tool is the flag that keeps a window out of the taskbar.
  EXPECT_TRUE(hidden.window().windowFlags().testFlag(Qt::Tool));
  WindowStatusItem shown(true);
  EXPECT_FALSE(shown.window().windowFlags().testFlag(Qt::Tool));
  shown.setShowInTaskbar(false);
  EXPECT_TRUE(shown.window().windowFlags().testFlag(Qt::Tool));
  // Qt hides a visible widget when its window flags are changed through setWindowFlags(), so
  // staying on screen is not a matter of course.
  EXPECT_TRUE(shown.window().isVisible()) << "it stays on screen";
}

// A D-Bus tray finds the resting mark by name where its symbolic icon is installed;
// moving frames and an uninstalled icon go as pixels, sharp at 22 and 44 pixels.
TEST(QtStatusItemsTest, TheRestingMarkIsNamedWhereItsSymbolicIconIsInstalled) {
  TempDir dir;
  const QByteArray home = qgetenv("XDG_DATA_HOME");
  const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
  const QString data = QString::fromStdString((dir.path() / "share").string());
  qputenv("XDG_DATA_HOME", data.toUtf8());
  // With a path that does not exist, an icon installed on the machine running the test cannot be
  // found in place of the one written below.
  qputenv("XDG_DATA_DIRS", QByteArray("/nonexistent"));
  // Restores the variables even when an ASSERT leaves the test early. Being declared before the
  // trays, it is destroyed after them, so they never see the old values.
  struct Restore {
    QByteArray home, dirs;
    ~Restore() {
      qputenv("XDG_DATA_HOME", home);
      qputenv("XDG_DATA_DIRS", dirs);
    }
  } restore{home, dirs};

  {
    // This tray is gone before the icons are written; the second one is created once they are in
    // place.
    TrayStatusItem tray;
    tray.setMark(MarkPicture{});
    EXPECT_EQ(tray.tray().icon().name(), QString()) << "not installed: pixels only";
  }
  const QString apps = data + QStringLiteral("/icons/hicolor/symbolic/apps");
  ASSERT_TRUE(QDir().mkpath(apps));
  // Each file is closed at the end of its pass, which flushes it to disk before the tray looks for
  // it.
  for (bool disabled : {false, true}) {
    QFile file(apps + QLatin1Char('/') + TrayStatusItem::symbolicName(disabled) +
               QStringLiteral(".svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(OskavelMark::symbolicSvg(disabled ? MarkInk::disabledOpacity : 1));
  }
  TrayStatusItem tray;
  tray.setMark(MarkPicture{});
  EXPECT_EQ(tray.tray().icon().name(), QStringLiteral("ch.oskavel.Oskavel-symbolic"));
  tray.setMark(MarkPicture{{}, true});
  EXPECT_EQ(tray.tray().icon().name(), QStringLiteral("ch.oskavel.Oskavel-inactive-symbolic"));
  // An offset means the mark is in motion. The installed icon shows only the mark at rest, so the
  // name must be dropped again.
  tray.setMark(MarkPicture{{0, 1.5}, false});
  EXPECT_EQ(tray.tray().icon().name(), QString()) << "a moving frame is shown as drawn";
  EXPECT_EQ(tray.panelColor(), std::nullopt) << "nothing is known of a D-Bus tray's panel";
  EXPECT_TRUE(tray.ink().outline) << "so its pixels are outlined";

  const QIcon icon = tray.tray().icon();
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(22, 22), QSize(44, 44)}));
  for (int side : {22, 44}) {
    const QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
    EXPECT_EQ(image.size(), QSize(side, side));
    int seat = 0;  // the seat's ink, across the bottom third
    // For 22 pixels this reads rows 14 to 21 of column 11, for 44 pixels rows 29 to 43 of column
    // 22. A peak of 255 means that the stroke's core is fully opaque at that size.
    for (int y = side * 2 / 3; y < side; ++y) {
      seat = std::max(seat, qAlpha(image.pixel(side / 2, y)));
    }
    EXPECT_EQ(seat, 255) << "drawn at " << side;
  }

  // Both the resting mark and the frame at 1.5 have been shown by now, so showing them again must
  // not raise the count.
  const int drawn = tray.picturesDrawn();
  tray.setMark(MarkPicture{});
  tray.setMark(MarkPicture{{0, 1.5}, false});
  EXPECT_EQ(tray.picturesDrawn(), drawn) << "each picture is drawn once and kept";
}

// A new desktop theme: the mark is drawn again in its colours.
TEST(QtStatusItemsTest, TheTrayInkFollowsTheDesktopsColours) {
  const QPalette before = QApplication::palette();
  TrayStatusItem tray;
  tray.setMark(MarkPicture{});
  const int drawn = tray.picturesDrawn();
  QPalette dark = before;
  dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xeb));
  QApplication::setPalette(dark);
  // Lets any events posted by the palette change reach the tray before its ink is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(tray.ink().ink, QColor(0xe8, 0xe8, 0xeb));
  // Exactly one more: the picture kept in the old colour is not reused, and only the mark now
  // showing is drawn again.
  EXPECT_EQ(tray.picturesDrawn(), drawn + 1);
  // The palette is shared by the whole application, so later tests would otherwise run with the
  // light text colour.
  QApplication::setPalette(before);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace oskavel

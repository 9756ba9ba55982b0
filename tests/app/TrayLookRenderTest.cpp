// The tray mark on light and dark panels, the status menu and the fallback window,
// rendered offscreen into the build folder (light, dark, 2x) to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMenu>
#include <QPainter>

#include "activity/window/RenderTools.h"
#include "app/MarkIconEngine.h"
#include "app/NoTrayWindow.h"
#include "app/StatusMenu.h"
#include "app/StatusMenuQt.h"

namespace oskavel::test {
namespace {

QString renderPath(const QString& name) {
  const QString folder = QStringLiteral(OSKAVEL_RENDER_DIR);
  // Creates the folder with its parents if needed and succeeds if it is already there, so each
  // test can run alone and in any order.
  QDir().mkpath(folder);
  return folder + QLatin1Char('/') + name;
}

struct Panel {
  const char* name;
  QColor color;
};
// The sheet in the first test is made four strips high to match this table; a panel added here
// needs that factor raised, or its strip falls outside the picture.
const Panel panels[] = {
    {"light", QColor(0xef, 0xf0, 0xf1)},
    {"dark", QColor(0x2b, 0x2b, 0x2b)},  // Xfce's, MATE's, LXDE's default panels
    {"black", QColor(0x10, 0x10, 0x10)},
    {"blue", QColor(0x2f, 0x4f, 0x7f)},
};

// One panel's strip: the mark inked for the panel (an X11 tray), then outlined for a
// panel nothing is known of (a D-Bus tray's pixels), each at rest, dimmed and moved.
QImage panelStrip(const Panel& panel, QColor paletteText, double ratio) {
  const int cell = 22, gap = 10;
  const MarkPicture pictures[] = {{}, {{}, true}, {{0, -2}, false}};
  const MarkInk inks[] = {MarkInk::on(panel.color, paletteText),
                          MarkInk::on(std::nullopt, paletteText)};
  // Two inks with three pictures each, 32 units per mark, plus a margin at both ends: 10 + 6 * 32
  // + 10 = 212. The extra gap after each ink group uses up the rest.
  const int width = gap + 2 * 3 * (cell + gap) + gap;
  // The image is allocated in device pixels. Setting the ratio afterwards lets all the painting
  // below use the same logical coordinates at 1x and 2x.
  QImage strip(QSize(width, 32) * ratio, QImage::Format_ARGB32_Premultiplied);
  strip.setDevicePixelRatio(ratio);
  strip.fill(panel.color);
  QPainter painter(&strip);
  int x = gap;
  for (const MarkInk& ink : inks) {
    for (const MarkPicture& picture : pictures) {
      // QIcon takes ownership of the engine, so nothing here deletes it. The top of 5 centres the
      // 22-unit mark in the 32-unit strip.
      QIcon(new MarkIconEngine(ink, picture)).paint(&painter, QRect(x, 5, cell, cell));
      x += cell + gap;
    }
    x += gap;
  }
  // Ended explicitly because the painter is still alive when the image is returned, and an image
  // should not be handed on while being painted.
  painter.end();
  return strip;
}

TEST(TrayLookRender, TheMarkOnLightAndDarkPanels) {
  for (QColor text : {QColor(0x23, 0x26, 0x29), QColor(0xe8, 0xe8, 0xeb)}) {
    // Dark text implies a light theme: the first colour has a lightness of 38, below 128, and so
    // names the file "light-theme".
    const char* theme = text.lightness() < 128 ? "light-theme" : "dark-theme";
    for (double ratio : {1.0, 2.0}) {
      QImage sheet;
      QPainter* painter = nullptr;
      int y = 0;
      for (const Panel& panel : panels) {
        const QImage strip = panelStrip(panel, text, ratio);
        // The sheet's size comes from the first strip, so the sheet and its painter are made
        // inside the loop. The painter lives on the heap to last across the remaining panels.
        if (sheet.isNull()) {
          sheet = QImage(strip.width(), strip.height() * 4, QImage::Format_ARGB32_Premultiplied);
          sheet.setDevicePixelRatio(ratio);
          painter = new QPainter(&sheet);
        }
        painter->drawImage(QPointF(0, y), strip);
        // Advances in logical units. At 2x the strip is 64 pixels high but takes up only 32 units
        // on the sheet, so height() would leave gaps.
        y += static_cast<int>(strip.deviceIndependentSize().height());
        // The inked mark at rest stands out from its panel.
        double most = 1;
        for (int py = 0; py < strip.height(); ++py) {
          // Only the left half is searched, which holds the marks inked for this panel. The
          // outlined ones on the right could otherwise reach the contrast for them.
          for (int px = 0; px < strip.width() / 2; ++px) {
            most = std::max(most, MarkInk::contrast(strip.pixelColor(px, py), panel.color));
          }
        }
        // One pixel with enough contrast passes: the edges are blended with the panel, so the best
        // pixel is the one that tells the ink's colour.
        EXPECT_GE(most, 3.0) << panel.name << " " << theme;
      }
      // Deleting the painter ends it, which has to happen before the sheet is saved and before it
      // goes out of scope.
      delete painter;
      sheet.save(
          renderPath(QStringLiteral("tray-marks-%1@%2x.png").arg(QLatin1String(theme)).arg(ratio)));
    }
  }
}

// Combines settings that add or enable lines: the demo step, the Wi-Fi line, both windows and the
// reminders warning. This gives the width check below long texts to deal with.
MenuSnapshot busyDemo() {
  MenuSnapshot s;
  s.status = MenuSnapshot::Status::running;
  s.isDemo = true;
  s.demoActivity = "Leaning forward";
  s.wifiBusy = true;
  s.mode = Mode::mouse;
  s.canShowActivity = true;
  s.canShowSettings = true;
  s.remindersUnavailable = true;
  return s;
}

QImage renderAt(QWidget& widget, double ratio) {
  QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A new QImage has undefined contents, so it is filled with the widget's own window colour
  // before the widget is drawn over it.
  image.fill(widget.palette().color(QPalette::Window));
  widget.render(&image);
  return image;
}

TEST(TrayLookRender, TheStatusMenuReadsAsACompactMenu) {
  for (bool dark : {false, true}) {
    QMenu menu;
    menu.setPalette(dark ? darkPalette() : QPalette());
    StatusMenuQt::fill(menu, StatusMenu::build(busyDemo()));
    // The menu is never shown, so it has to be given its size here; the width check and the
    // rendering both use it.
    menu.adjustSize();
    const int compact = StatusMenuQt::textWidth(menu.fontMetrics());
    // The allowance is counted in line heights so that it grows with the font. At a height of 17,
    // for example, it is 136 units on top of the text width.
    EXPECT_LE(menu.width(), compact + menu.fontMetrics().height() * 8)
        << "no wider than its text width and the room for marks and shortcuts";
    for (double ratio : {1.0, 2.0}) {
      renderAt(menu, ratio)
          .save(renderPath(QStringLiteral("status-menu-%1@%2x.png")
                               .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                               .arg(ratio)));
    }
  }
}

TEST(TrayLookRender, TheFallbackWindow) {
  for (bool dark : {false, true}) {
    for (bool running : {false, true}) {
      NoTrayWindow window;
      window.setPalette(dark ? darkPalette() : QPalette());
      window.setStatus(running
                           ? QStringLiteral("Demo mode (no chair connected)")
                           : QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)"));
      // Without a running chair the mark is drawn dimmed, which is why the contrast asked of it
      // below is lower.
      window.setPicture(MarkPicture{{}, !running});
      // Shown and given a round of events before anything is measured, so that the layout has
      // placed the mark when its position is read.
      window.show();
      QCoreApplication::processEvents();
      for (double ratio : {1.0, 2.0}) {
        const QImage image = renderAt(window, ratio);
        image.save(
            renderPath(QStringLiteral("fallback-window-%1-%2@%3x.png")
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                running ? QStringLiteral("demo") : QStringLiteral("searching"))
                           .arg(ratio)));
        // The mark is drawn in the window's text colour, light on the dark window.
        const QRect mark(window.mark().mapTo(&window, QPoint()), window.mark().size());
        double most = 1;
        const QColor background = window.palette().color(QPalette::Window);
        // Walks the mark in logical units and scales each point to device pixels, so at 2x every
        // second pixel is sampled in each direction. QRect's bottom and right are the last row and
        // column inside it, hence the <=.
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
          for (int x = mark.left(); x <= mark.right(); ++x) {
            most = std::max(
                most, MarkInk::contrast(image.pixelColor(QPointF(x * ratio, y * ratio).toPoint()),
                                        background));
          }
        }
        // 4.5 for the mark at full strength, 2.0 for the dimmed one. As on the panels, the best
        // pixel found decides.
        EXPECT_GE(most, running ? 4.5 : 2.0) << (dark ? "dark" : "light") << " at " << ratio;
      }
    }
  }
}

}  // namespace
}  // namespace oskavel::test

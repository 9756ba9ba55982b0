/*
 * Finds the usable area of a screen and fits a window into it, counting the window manager's
 * frame. place() takes the frame's margins off the area, shrinks the window to what is left, then
 * positions the frame. An empty area, as when there is no screen, leaves the window alone.
 */
#include "ui/ScreenFit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace oskavel {

namespace {

// A window manager's title bar and borders, for a window not yet shown: more than
// most draw, so the title bar is on the screen whatever it is.
constexpr QMargins guessedFrame(4, 32, 4, 4);

}  // namespace

QRect ScreenFit::availableArea() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  return screen ? screen->availableGeometry() : QRect();
}

QRect ScreenFit::availableArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  return screen ? screen->availableGeometry() : availableArea();
}

QMargins ScreenFit::frameMargins(const QWidget& window) {
  if (!window.isVisible()) {
    return guessedFrame;
  }
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void ScreenFit::place(QWidget& window, const QRect& area, bool centre) {
  if (area.isEmpty()) {
    return;
  }
  const QMargins frame = frameMargins(window);
  // At least 1 by 1, even when the frame alone fills the area.
  const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  const QSize minimum = window.minimumSize();
  // Lowered before the resize, since Qt doesn't size a widget below its minimum.
  if (minimum.width() > room.width() || minimum.height() > room.height()) {
    window.setMinimumSize(minimum.boundedTo(room));
  }
  const QSize size = window.size().boundedTo(room);
  if (size != window.size()) {
    window.resize(size);
  }
  // A window's position is its frame's.
  const QSize outer = window.size().grownBy(frame);
  QPoint at = centre ? area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                               (area.height() - outer.height()) / 2)
                     : window.pos();
  // In an area from 0 to 999, a frame 300 wide may start from 0 to 700. The inner max keeps the
  // upper bound from falling below the lower, which std::clamp requires; a frame wider than the
  // area starts at its left edge.
  at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
  at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
  window.move(at);
}

}  // namespace oskavel

#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace oskavel {

// Where a window opens: inside the available area of its screen (panels and docks
// left out) and never larger than that area, so its title bar and its edges can
// always be reached, at any scale and on any screen.
struct ScreenFit {
  // The available area of the screen under the pointer (where the menu that opens a
  // window was), else of the primary screen; empty without any screen.
  static QRect availableArea();
  // The available area of the screen the window is on.
  static QRect availableArea(const QWidget& window);
  // What the window manager adds around the window: measured once it has shown,
  // before that a title bar's and a border's worth.
  static QMargins frameMargins(const QWidget& window);
  // Sizes the window down, its minimum size too, until it fits `area` with its frame,
  // and moves it so that the frame lies inside: centred with `centre`, else moved no
  // further than it must be.
  static void place(QWidget& window, const QRect& area, bool centre);
};

}  // namespace oskavel

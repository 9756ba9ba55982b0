#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace oskavel {

// The tray mark: two knee shells over a seat, drawn in code.
struct OskavelMark {
  static constexpr double strokeWidth = 16.95;
  // The mark's extent in path units (x 73, y 59, 153 wide, 181 high).
  static QRectF bounds() { return {73, 59, 153, 181}; }

  // The three strokes in path units (y grows downwards, as the image draws them).
  static QPainterPath path();
  // The path as it is stroked: width 16.95, round caps and joins.
  static QPainterPath strokedPath();

  // The mark scaled to `height` points with `margin` around it, nudged by `offset`
  // points, drawn in `color`. For h = 18 and margin 2 the image is 20 x 22 points.
  // `devicePixelRatio` draws it sharp on scaled screens.
  static QImage templateImage(double height = 18, double margin = 2, QPointF offset = {},
                              QColor color = Qt::black, double devicePixelRatio = 1);
  static QSize imageSize(double height, double margin);

  // The application's icon, as the desktop file's: the mark in white on a teal
  // rounded card, `pixels` square.
  static QImage applicationImage(int pixels);
  // That icon in the sizes window managers and task bars ask for.
  static QIcon applicationIcon();
};

}  // namespace oskavel

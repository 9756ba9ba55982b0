#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>

#include "app/MarkInk.h"

class QPainter;

namespace oskavel {

// One picture of the tray mark: nudged by an offset in points, dimmed or not.
struct MarkPicture {
  QPointF offset;
  bool disabled = false;
  bool operator==(const MarkPicture&) const = default;
};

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

  // Draws the mark at full opacity with its bounds fitted into `box` (aspect kept,
  // centred), moved by `offset` points.
  static void paint(QPainter& painter, const QRectF& box, const MarkInk& ink, QPointF offset = {});
  // A picture on a canvas of `size` points, as trays and windows show it: the mark's
  // height is 16/22 of the canvas's, as the 18-point image's is of its 22 points.
  static QImage picture(QSizeF size, double devicePixelRatio, const MarkInk& ink,
                        const MarkPicture& picture);

  // The mark as a symbolic icon (an SVG of filled outlines) that icon themes and trays
  // recolour: GTK replaces its fill, KDE its "ColorScheme-Text" class. `opacity`
  // below 1 gives the dimmed one.
  static QByteArray symbolicSvg(double opacity = 1);

  // The application's icon, as the desktop file's: the mark in white on a teal
  // rounded card, `pixels` square.
  static QImage applicationImage(int pixels);
  // That icon in the sizes window managers and task bars ask for.
  static QIcon applicationIcon();
};

}  // namespace oskavel

#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

namespace oskavel {

// A soft glow along a path, as a blurred shadow of its line gives: the line is drawn
// at a third of a point's resolution, blurred there and laid over the view scaled up
// smoothly. Cheap enough to redraw on every drag step.
struct Glow {
  // Points of the view per pixel of the glow's image.
  static constexpr double pointsPerPixel = 3;

  // The glow of `path` (in view points) stroked `width` wide in `color`, blurred by
  // about `radius` points, for a view of `size` points.
  static QImage of(const QPainterPath& path, const QColor& color, double width, double radius,
                   QSizeF size);
  // A box blur of `passes` passes of `radius` pixels across and down, in place.
  static void blur(QImage& image, int radius, int passes);
};

}  // namespace oskavel

#pragma once

#include <QPointF>
#include <QRectF>

#include "settings/ViewGeometry.h"

namespace oskavel {

// Between a custom view's y-up coordinates and Qt's y-down widget coordinates, for a
// view `height` high. The pad and the meter compute in y-up and flip once here.
struct ViewFlip {
  double height = 0;

  QPointF toWidget(ViewPoint p) const { return {p.x, height - p.y}; }
  QRectF toWidget(const ViewRect& r) const { return {r.x, height - r.maxY(), r.width, r.height}; }
  ViewPoint toView(QPointF p) const { return {p.x(), height - p.y()}; }
};

}  // namespace oskavel

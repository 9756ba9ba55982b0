/*
 * Supplies tab icons, from the icon theme if it has a usable one and otherwise painted here. The
 * painted path runs from drawn, which picks the colours and scales, through render, which prepares
 * a pixmap, to glyph, which strokes the shape for the name. Painted icons keep the colours of the
 * palette they were made with, so a new palette needs new icons.
 */
#include "settings/TabIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <cmath>

namespace oskavel {

namespace {

constexpr double pi = 3.14159265358979323846;

// An arrow head at `tip` pointing along angle `a` (radians, y down).
void arrowHead(QPainterPath& path, QPointF tip, double a) {
  const double back = 4.2;
  const double spread = 0.62;
  // Two strokes, each 4.2 long, meet at the tip and lie 0.62 radians (about 36 degrees) either
  // side of the shaft. The moveTo starts a separate subpath, so the head isn't joined to what was
  // drawn before.
  path.moveTo(tip.x() - back * std::cos(a - spread), tip.y() - back * std::sin(a - spread));
  path.lineTo(tip);
  path.lineTo(tip.x() - back * std::cos(a + spread), tip.y() - back * std::sin(a + spread));
}

// The glyphs, on a 24 x 24 canvas, stroked 1.8 wide.
void glyph(QPainter& p, const QString& name) {
  QPainterPath path;
  if (name == QLatin1String("transform-move")) {
    path.moveTo(12, 3);
    path.lineTo(12, 21);
    path.moveTo(3, 12);
    path.lineTo(21, 12);
    // With y down, -pi / 2 points up and pi / 2 down, so each head faces outward along its arm.
    arrowHead(path, {12, 3}, -pi / 2);
    arrowHead(path, {12, 21}, pi / 2);
    arrowHead(path, {3, 12}, pi);
    arrowHead(path, {21, 12}, 0);
  } else if (name == QLatin1String("zoom-in")) {
    path.addEllipse(QPointF(10, 10), 6.5, 6.5);
    path.moveTo(14.8, 14.8);
    path.lineTo(20.5, 20.5);
    path.moveTo(7, 10);
    path.lineTo(13, 10);
    path.moveTo(10, 7);
    path.lineTo(10, 13);
  } else if (name == QLatin1String("chair")) {
    // A balance chair from the side: seat, knee rest, the rocker below.
    path.moveTo(5, 11);
    path.lineTo(12, 11);
    path.moveTo(13.5, 14.5);
    path.lineTo(19, 14.5);
    path.moveTo(8.5, 11);
    path.lineTo(13, 19);
    path.moveTo(16, 14.5);
    path.lineTo(12, 19);
    path.moveTo(4, 18);
    path.quadTo(12, 22.5, 20, 18);
    path.moveTo(5, 11);
    path.lineTo(3.5, 4.5);
  } else if (name == QLatin1String("network-wireless")) {
    for (double r : {5.0, 10.0, 15.0}) {
      // Qt measures arc angles counter-clockwise from the right, so 45 plus a sweep of 90 is the
      // quarter facing up. The arcs share the centre (12, 19); the largest, of radius 15, tops out
      // at y = 4. arcMoveTo keeps a line from being drawn between them.
      path.arcMoveTo(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45);
      path.arcTo(QRectF(12 - r, 19 - r, 2 * r, 2 * r), 45, 90);
    }
    path.addEllipse(QPointF(12, 19), 1.2, 1.2);
  } else if (name == QLatin1String("preferences-system")) {
    const int teeth = 8;
    for (int i = 0; i < teeth; ++i) {
      // Teeth are an eighth of a turn apart and run outward from the rim: i = 2 goes from (12,
      // 18.5) to (12, 21.5), at the bottom.
      const double a = 2 * pi * i / teeth;
      path.moveTo(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a));
      path.lineTo(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
    }
    path.addEllipse(QPointF(12, 12), 6.5, 6.5);
    path.addEllipse(QPointF(12, 12), 2.6, 2.6);
  } else {
    path.addRoundedRect(QRectF(4, 4, 16, 16), 4, 4);
  }
  // Starts from the painter's pen because that carries the colour set in render.
  QPen pen(p.pen());
  pen.setWidthF(name == QLatin1String("preferences-system") ? 2.2 : 1.8);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.strokePath(path, pen);
}

QPixmap render(const QString& name, const QColor& color, double ratio) {
  // At ratio 2 the pixmap has 48 x 48 pixels, but its device pixel ratio lets glyph go on drawing
  // in 24 x 24 units.
  const int side = static_cast<int>(TabIcons::size * ratio);
  QPixmap pixmap(side, side);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(color);
  glyph(painter, name);
  return pixmap;
}

}  // namespace

QIcon TabIcons::icon(const QString& name, const QPalette& palette) {
  if (QIcon::hasThemeIcon(name)) {
    const QIcon themed = QIcon::fromTheme(name);
    // A theme can know the name and still yield no image, so the icon must list a size or produce
    // a pixmap before it is used.
    if (!themed.availableSizes().isEmpty() || !themed.pixmap(size).isNull()) {
      return themed;
    }
  }
  return drawn(name, palette);
}

QIcon TabIcons::drawn(const QString& name, const QPalette& palette) {
  QIcon icon;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
    const QColor color = palette.color(group, QPalette::WindowText);
    const QIcon::Mode mode = group == QPalette::Disabled ? QIcon::Disabled : QIcon::Normal;
    // One pixmap for ordinary screens and one for double density, so Qt needn't enlarge the small
    // one.
    for (double ratio : {1.0, 2.0}) {
      icon.addPixmap(render(name, color, ratio), mode);
    }
  }
  return icon;
}

}  // namespace oskavel

/*
 * Draws the application's mark from one set of coordinates, held in path(), at whatever size is
 * asked for. The image functions map path units to the canvas with a scale taken from the wanted
 * height, then stroke the path with a round pen. Nothing is cached or shared between calls. The
 * fixed bounds() and strokeWidth must stay in step with the coordinates, or the mark is clipped or
 * sits off centre.
 */
#include "app/OskavelMark.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <cmath>

namespace oskavel {

namespace {

constexpr double pi = 3.14159265358979323846;

// From the path's current point, a line and then an arc of `radius` tangent to both
// the line towards `corner` and the line from `corner` towards `toward`, ending on
// the second line; as drawing kits' arc-between-two-tangents works.
void tangentArc(QPainterPath& path, QPointF corner, QPointF toward, double radius) {
  const QPointF start = path.currentPosition();
  auto unit = [](QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    // A zero-length vector stays zero instead of dividing by zero.
    return length > 0 ? v / length : QPointF{};
  };
  const QPointF a = unit(start - corner);
  const QPointF b = unit(toward - corner);
  // Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
  const double cosine = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
  const double angle = std::acos(cosine);
  if (angle < 1e-9 || std::abs(angle - pi) < 1e-9) {
    path.lineTo(corner);  // straight lines: no arc fits
    return;
  }
  const double tangentDistance = radius / std::tan(angle / 2);
  const QPointF first = corner + a * tangentDistance;
  const QPointF second = corner + b * tangentDistance;
  const QPointF bisector = unit(a + b);
  const QPointF centre = corner + bisector * (radius / std::sin(angle / 2));
  path.lineTo(first);

  // Qt's angles run counter-clockwise on a y-down canvas: a = atan2(-dy, dx).
  auto qtAngle = [&](QPointF p) {
    return std::atan2(-(p.y() - centre.y()), p.x() - centre.x()) * 180 / pi;
  };
  double sweep = qtAngle(second) - qtAngle(first);
  // The arc between two tangents is shorter than a half turn, so the sweep is brought into -180 to
  // 180. In the second shell the angles run from about 134.3 to -134.4: the raw -268.7 would go
  // the long way round, and adding 360 gives the wanted 91.3.
  while (sweep > 180) {
    sweep -= 360;
  }
  while (sweep < -180) {
    sweep += 360;
  }
  path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
             qtAngle(first), sweep);
}

}  // namespace

QPainterPath OskavelMark::path() {
  QPainterPath path;
  path.moveTo(81.5, 68);
  tangentArc(path, {147, 132}, {100, 178}, 32.5);
  // The arc stops at its tangent point, so the rest of the second line is drawn here.
  path.lineTo(100, 178);

  path.moveTo(217.5, 68);
  tangentArc(path, {152, 132}, {199, 178}, 32.5);
  path.lineTo(199, 178);

  // The seat: centre (149.5, 143.52), radius 87.6, from 128.06 to 51.94 degrees, so
  // its ends are at (95.5, 212.5) and (203.5, 212.5) and it sags below the centre.
  const QPointF centre(149.5, 143.52348225664042);
  const double radius = 87.6;
  const double from = 128.05650831054862;
  const double to = 51.94349168945136;
  path.moveTo(95.5, 212.5);
  // The start is negated because positive Qt angles lie above the centre. The sweep of about 76.1
  // degrees runs from -128.06 through -90, the lowest point at y 231.1; half the stroke width
  // brings that to 239.6, just inside the bounds' lower edge at 240.
  path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -from,
             from - to);
  return path;
}

QPainterPath OskavelMark::strokedPath() {
  QPainterPathStroker stroker;
  stroker.setWidth(strokeWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The result is an outline to be filled; stroking it again would thicken the mark.
  return stroker.createStroke(path());
}

QSize OskavelMark::imageSize(double height, double margin) {
  // One point is kept free above and below the mark, so `height` must be more than 2. For 18 the
  // scale is 16 / 181 and the width 13.5 + 2, rounded up to 16; a margin of 2 on each side makes
  // 20.
  const double scale = (height - 2) / bounds().height();
  const double width = std::ceil(bounds().width() * scale + 2) + 2 * margin;
  return QSize(static_cast<int>(std::lround(width)),
               static_cast<int>(std::lround(height + 2 * margin)));
}

QImage OskavelMark::templateImage(double height, double margin, QPointF offset, QColor color,
                                  double devicePixelRatio) {
  const QSize size = imageSize(height, margin);
  const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  // Set before the painter opens, so that the drawing below is in points while the buffer holds
  // pixels: 20 x 22 points at ratio 2 are 40 x 44 pixels.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);

  const double scale = (height - 2) / bounds().height();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((size.width() - bounds().width() * scale) / 2 + offset.x(),
                    margin + 1 + offset.y());
  painter.scale(scale, scale);
  // The transform called last acts first: the mark's corner moves to the origin, is scaled, then
  // is placed. The pen scales along with it.
  painter.translate(-bounds().x(), -bounds().y());
  QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path());
  painter.end();
  return image;
}

QImage OskavelMark::applicationImage(int pixels) {
  // The card of the desktop file's icon, in path units: the mark with room around it.
  const QRectF card(60, 46, 180, 206);
  constexpr double cornerRadius = 36;
  const QColor teal(0x2b, 0x6f, 0x7e);

  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = pixels / card.height();
  // The card fills the height but is narrower than the square, so it is centred: at 64 pixels it
  // is about 55.9 wide, with 4 free on either side.
  painter.translate((pixels - card.width() * scale) / 2, 0);
  painter.scale(scale, scale);
  painter.translate(-card.topLeft());
  painter.setPen(Qt::NoPen);
  painter.setBrush(teal);
  painter.drawRoundedRect(card, cornerRadius, cornerRadius);
  painter.setPen(QPen(Qt::white, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path());
  painter.end();
  return image;
}

QIcon OskavelMark::applicationIcon() {
  QIcon icon;
  for (int pixels : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Each size is drawn afresh from the path rather than scaled from another. QPixmap needs the
    // QGuiApplication to exist.
    icon.addPixmap(QPixmap::fromImage(applicationImage(pixels)));
  }
  return icon;
}

}  // namespace oskavel

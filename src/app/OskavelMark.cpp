/*
 * Draws the mark from one set of path coordinates and turns it into images, a recolourable SVG and
 * the application's icon. path() gives the strokes; paint() fits them into a box, and
 * templateImage() and picture() each prepare a transparent canvas and draw through it. The SVG
 * writes out the filled outline from strokedPath() instead, and applicationImage() strokes the
 * path over a card with a transform of its own. Lengths are in path units, points or device
 * pixels, linked by the painter's scale and the image's device pixel ratio.
 */
#include "app/OskavelMark.h"

#include <QIconEngine>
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
  // Read before anything is added, because the lineTo() below moves the current point.
  const QPointF start = path.currentPosition();
  auto unit = [](QPointF v) {
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF{};
  };
  const QPointF a = unit(start - corner);
  const QPointF b = unit(toward - corner);
  // Rounding can push the product just past 1, where acos() gives NaN.
  const double cosine = std::clamp(a.x() * b.x() + a.y() * b.y(), -1.0, 1.0);
  const double angle = std::acos(cosine);
  if (angle < 1e-9 || std::abs(angle - pi) < 1e-9) {
    path.lineTo(corner);  // straight lines: no arc fits
    return;
  }
  // The corner, a tangent point and the centre form a right triangle with half the angle at the
  // corner. For a right angle and radius 32.5, the tangent points lie 32.5 from the corner and the
  // centre about 45.96.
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
  // The difference can go the long way round: from 170 to -170 it is -340, which the loops turn
  // into 20.
  double sweep = qtAngle(second) - qtAngle(first);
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
  // The two shells mirror each other about x = 149.5, the seat's centre: 81.5 and 217.5, 147 and
  // 152, 100 and 199. bounds() is a fixed rectangle that must hold the stroked path, so moved
  // points may need it changed: 81.5 less half the stroke, 8.475, is 73.025, just inside its left
  // edge at 73.
  path.moveTo(81.5, 68);
  tangentArc(path, {147, 132}, {100, 178}, 32.5);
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
  // Qt's negative angles lie below the centre: the arc starts at -128.06 and sweeps 76.11 to
  // -51.94. The moveTo() above is already at its start, so arcTo() adds no visible joining line.
  path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -from,
             from - to);
  return path;
}

QPainterPath OskavelMark::strokedPath() {
  QPainterPathStroker stroker;
  stroker.setWidth(strokeWidth);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  return stroker.createStroke(path());
}

QSize OskavelMark::imageSize(double height, double margin) {
  // One point stays free above and below the mark. For height 18 and margin 2 the scale is 16 /
  // 181, the width ceil(13.52 + 2) + 4 = 20 and the height 22.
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
  // From here the painter's coordinates are points, not pixels.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  paint(painter, QRectF(0, margin + 1, size.width(), height - 2), MarkInk{color, std::nullopt},
        offset);
  painter.end();
  return image;
}

void OskavelMark::paint(QPainter& painter, const QRectF& box, const MarkInk& ink, QPointF offset) {
  const QRectF b = bounds();
  const double scale = std::min(box.width() / b.width(), box.height() / b.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // The path passes through these transforms in reverse order: its bounds move to the origin, are
  // scaled, then go into the box. The offset is therefore in points, untouched by the scale.
  painter.translate(box.left() + (box.width() - b.width() * scale) / 2 + offset.x(),
                    box.top() + (box.height() - b.height() * scale) / 2 + offset.y());
  painter.scale(scale, scale);
  painter.translate(-b.topLeft());
  painter.setBrush(Qt::NoBrush);
  if (ink.outline) {
    // Underneath, wider by the outline on each side of every stroke.
    const double widened = strokeWidth + 2 * MarkInk::outlinePoints / scale;
    painter.setPen(QPen(*ink.outline, widened, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path());
  }
  painter.setPen(QPen(ink.ink, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path());
  painter.restore();
}

QImage OskavelMark::picture(QSizeF size, double devicePixelRatio, const MarkInk& ink,
                            const MarkPicture& picture) {
  const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  // An empty size gives a null image, which no painter can draw on.
  if (image.isNull()) {
    return image;
  }
  // On 22 points the mark is 16 high with 3 free above and below; on 44 it is 32 with 6, and the
  // offset doubles to match.
  const double markHeight = size.height() * 16 / 22;
  QPainter painter(&image);
  paint(painter, QRectF(0, (size.height() - markHeight) / 2, size.width(), markHeight), ink,
        picture.offset * (size.height() / 22));
  if (picture.disabled) {
    // Dimmed as a whole: where the outline lies under the ink, neither shows through.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // This mode keeps the pixels already drawn and multiplies them by the fill's alpha, 128 of
    // 255; the black itself does not show.
    painter.fillRect(QRectF(QPointF(), size),
                     QColor(0, 0, 0, qRound(255 * MarkInk::disabledOpacity)));
  }
  painter.end();
  return image;
}

QByteArray OskavelMark::symbolicSvg(double opacity) {
  // The canvas a tray picture has: the mark 16 of its 22 points high, centred.
  const QRectF b = bounds();
  // 181 * 22 / 16 = 248.875, the side of the square viewBox, whose corner lies at about 25.06 on
  // both axes.
  const double side = b.height() * 22 / 16;
  const QPointF centre = b.center();
  // Overlapping strokes are merged, so the outline has no crossing edges.
  const QPainterPath outline = strokedPath().simplified();
  QString d;
  auto number = [](double value) { return QString::number(value, 'f', 3); };
  for (int i = 0; i < outline.elementCount(); ++i) {
    const QPainterPath::Element e = outline.elementAt(i);
    if (e.isMoveTo()) {
      d += QStringLiteral("M%1 %2").arg(number(e.x), number(e.y));
    } else if (e.isLineTo()) {
      d += QStringLiteral("L%1 %2").arg(number(e.x), number(e.y));
    } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
      // Qt stores a cubic curve as three elements: the first control point, the second and the
      // end. They are read together, and the index then skips the last two.
      const QPainterPath::Element c2 = outline.elementAt(i + 1);
      const QPainterPath::Element end = outline.elementAt(i + 2);
      d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
               .arg(number(e.x), number(e.y), number(c2.x), number(c2.y), number(end.x),
                    number(end.y));
      i += 2;
    }
  }
  QString svg =
      QStringLiteral(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
          "viewBox=\"%1 %2 %3 %3\">\n"
          "  <style id=\"current-color-scheme\" type=\"text/css\">"
          ".ColorScheme-Text { color: #232629; }</style>\n"
          "  <path class=\"ColorScheme-Text\" fill=\"currentColor\"%4 d=\"%5\"/>\n"
          "</svg>\n")
          .arg(number(centre.x() - side / 2), number(centre.y() - side / 2), number(side),
               opacity < 1 ? QStringLiteral(" opacity=\"%1\"").arg(opacity) : QString(), d);
  return svg.toUtf8();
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
  // The card fills the height and is centred across: at 256 pixels it is about 224 wide, with 16
  // free on each side.
  const double scale = pixels / card.height();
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

namespace {

// The application's icon in the sizes window managers and task bars ask for, drawn
// the first time a window asks for any: nothing is drawn for a start that opens none.
class ApplicationIconEngine final : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return drawn().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return drawn().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return drawn().actualSize(size, mode, state);
  }
  // Answered from the list, so asking for the sizes draws nothing.
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int pixels : applicationIconSizes) {
      sizes.append(QSize(pixels, pixels));
    }
    return sizes;
  }
  QString key() const override { return QStringLiteral("OskavelApplicationIcon"); }
  bool isNull() override { return false; }
  // A copy shares the pictures already drawn; a copy of an engine that has none draws its own when
  // asked.
  QIconEngine* clone() const override { return new ApplicationIconEngine(*this); }

 private:
  // Both the sizes announced and those drawn come from this list, so they cannot differ.
  static constexpr int applicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

  const QIcon& drawn() {
    // The icon is null until its first pixmap is added, so each engine draws the set once.
    if (icon_.isNull()) {
      for (int pixels : applicationIconSizes) {
        icon_.addPixmap(QPixmap::fromImage(OskavelMark::applicationImage(pixels)));
      }
    }
    return icon_;
  }

  QIcon icon_;
};

}  // namespace

QIcon OskavelMark::applicationIcon() {
  // The QIcon takes ownership of the engine.
  return QIcon(new ApplicationIconEngine);
}

}  // namespace oskavel

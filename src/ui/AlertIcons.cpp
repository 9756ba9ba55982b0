/*
 * Chooses the picture for an alert: the desktop theme's icon if the theme has one under the
 * standard name, else one painted from code. The painted one is a QIcon around an icon engine that
 * keeps just the style. When Qt wants the icon, paint() maps a unit square onto the rectangle
 * given and drawIcon() draws the shape there in fractions of the side; pixmap() goes through
 * paint() as well, so both ways look alike.
 */
#include "ui/AlertIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace oskavel {

namespace {

// The colours of the desktops' own dialog icons, which read on light and dark
// windows alike: a filled shape with a white (or, on amber, dark) mark.
const QColor blue(0x35, 0x84, 0xe4);
const QColor amber(0xf6, 0xd3, 0x2d);
const QColor red(0xe0, 0x1b, 0x24);
const QColor darkMark(0x3d, 0x38, 0x46);

// Draws the icon in a square of side 1 (scaled by the caller).
void drawIcon(QPainter& p, Alert::Style style) {
  // Starts without a pen, or the first filled shape would get an outline. Cases that stroke set a
  // pen of their own, and clear it again before a filled mark that follows.
  p.setPen(Qt::NoPen);
  switch (style) {
    case Alert::Style::warning: {
      QPainterPath triangle;
      triangle.moveTo(0.5, 0.06);
      triangle.lineTo(0.97, 0.9);
      triangle.lineTo(0.03, 0.9);
      triangle.closeSubpath();
      p.setBrush(amber);
      // A stroke in the fill's own colour rounds the triangle's corners, which the path alone
      // would leave sharp.
      QPen edge(amber, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(edge);
      p.drawPath(triangle);
      p.setPen(Qt::NoPen);
      p.setBrush(darkMark);
      p.drawRoundedRect(QRectF(0.445, 0.3, 0.11, 0.34), 0.05, 0.05);
      p.drawEllipse(QRectF(0.44, 0.71, 0.12, 0.12));
      return;
    }
    case Alert::Style::critical: {
      p.setBrush(red);
      p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
      QPen cross(Qt::white, 0.11, Qt::SolidLine, Qt::RoundCap);
      p.setPen(cross);
      p.drawLine(QPointF(0.34, 0.34), QPointF(0.66, 0.66));
      p.drawLine(QPointF(0.66, 0.34), QPointF(0.34, 0.66));
      return;
    }
    case Alert::Style::informational:
      p.setBrush(blue);
      p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(0.435, 0.2, 0.13, 0.13));
      p.drawRoundedRect(QRectF(0.445, 0.4, 0.11, 0.4), 0.05, 0.05);
      return;
    case Alert::Style::question: {
      p.setBrush(blue);
      p.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
      // The hook of the question mark, then its dot.
      QPainterPath hook;
      hook.moveTo(0.35, 0.38);
      hook.cubicTo(0.35, 0.2, 0.65, 0.2, 0.65, 0.38);
      hook.cubicTo(0.65, 0.5, 0.5, 0.5, 0.5, 0.62);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::white, 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QRectF(0.44, 0.71, 0.12, 0.12));
      return;
    }
  }
}

// Paints the icon afresh at the size asked for, so no picture is ever scaled up.
class DrawnAlertIcon final : public QIconEngine {
 public:
  explicit DrawnAlertIcon(Alert::Style style) : style_(style) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale and the shape is centred along the longer: in a 48 by 32
    // rectangle the side is 32 and the drawing starts 8 to the right.
    const double side = std::min(rect.width(), rect.height());
    painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
    painter->scale(side, side);
    if (mode == QIcon::Disabled) {
      painter->setOpacity(0.5);
    }
    drawIcon(*painter, style_);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap's contents are undefined, so it is cleared first; the area around the shape is
    // never painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new DrawnAlertIcon(style_); }
  QString key() const override { return QStringLiteral("oskavel-alert"); }

 private:
  Alert::Style style_;
};

}  // namespace

QString AlertIcons::themeName(Alert::Style style) {
  switch (style) {
    case Alert::Style::informational:
      return QStringLiteral("dialog-information");
    case Alert::Style::question:
      return QStringLiteral("dialog-question");
    case Alert::Style::warning:
      return QStringLiteral("dialog-warning");
    case Alert::Style::critical:
      return QStringLiteral("dialog-error");
  }
  // Reached just for a value that none of the cases names.
  return {};
}

QIcon AlertIcons::drawn(Alert::Style style) {
  // The QIcon takes ownership of the engine.
  return QIcon(new DrawnAlertIcon(style));
}

QIcon AlertIcons::icon(Alert::Style style) {
  const QString name = themeName(style);
  if (QIcon::hasThemeIcon(name)) {
    return QIcon::fromTheme(name);
  }
  return drawn(style);
}

}  // namespace oskavel

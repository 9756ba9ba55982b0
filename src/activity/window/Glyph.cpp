/*
 * Strokes one of two icons, with line width and spacing derived from the widget's height. The
 * constructor fixes the size from the font, and paintEvent fits the drawing into that box; a new
 * tone just repaints.
 */
#include "activity/window/Glyph.h"

#include <QPainter>
#include <QPainterPath>

namespace oskavel {

Glyph::Glyph(Kind kind, ActivityStyle::Tone tone, QWidget* parent)
    : QWidget(parent), kind_(kind), tone_(tone) {
  setFixedSize(sizeHint());
}

void Glyph::setTone(ActivityStyle::Tone tone) {
  if (tone != tone_) {
    tone_ = tone;
    update();
  }
}

// A font height of 16 gives a phone of 16 by 22 and a Wi-Fi sign of 18 by 16.
QSize Glyph::sizeHint() const {
  const int h = fontMetrics().height();
  return kind_ == Kind::phone ? QSize(h, h + 6) : QSize(h + 2, h);
}

void Glyph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = ActivityStyle::color(tone_, palette());
  const QRectF box = QRectF(rect());
  // At 22 high the line is about 1.57 wide; at 16 it would be 1.14 and is raised to 1.4 to stay
  // visible.
  const double line = std::max(1.4, box.height() / 14);
  QPen pen(ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);

  if (kind_ == Kind::phone) {
    // A handset: a tall rounded body with a speaker slot and a home bar.
    const double w = box.height() * 0.56;
    const QRectF body(box.center().x() - w / 2, box.top() + line, w, box.height() - 2 * line);
    painter.drawRoundedRect(body, w * 0.22, w * 0.22);
    const double slot = w * 0.3;
    painter.drawLine(QPointF(body.center().x() - slot / 2, body.top() + line * 1.8),
                     QPointF(body.center().x() + slot / 2, body.top() + line * 1.8));
    const double bar = w * 0.36;
    painter.drawLine(QPointF(body.center().x() - bar / 2, body.bottom() - line * 1.8),
                     QPointF(body.center().x() + bar / 2, body.bottom() - line * 1.8));
    return;
  }

  // Wi-Fi: a dot and three arcs fanning up from it, struck through.
  const QPointF base(box.center().x(), box.bottom() - line * 1.5);
  painter.setBrush(ink);
  painter.drawEllipse(base, line * 0.6, line * 0.6);
  painter.setBrush(Qt::NoBrush);
  // Leaves room for the dot and the stroke. With a height of 16 and a line of 1.4, the radii grow
  // by 3.93 and the outer arc tops out 2.1 below the edge.
  const double step = (box.height() - 3 * line) / 3;
  for (int i = 1; i <= 3; ++i) {
    const double r = step * i;
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this spans 45 to 135 degrees, the quarter facing up.
    painter.drawArc(QRectF(base.x() - r, base.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
  }
  painter.drawLine(QPointF(box.left() + line * 2, box.top() + line),
                   QPointF(box.right() - line * 2, box.bottom() - line));
}

}  // namespace oskavel

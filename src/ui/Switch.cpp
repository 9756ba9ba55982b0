/*
 * Draws a check box as a sliding switch while QCheckBox keeps the state, keys and signals.
 * Measuring, hit testing and painting share the header's track constants, so a change to one of
 * them moves all three together.
 */
#include "ui/Switch.h"

#include <QPainter>
#include <algorithm>

#include "ui/ActivityStyle.h"

namespace oskavel {

Switch::Switch(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  setCursor(Qt::PointingHandCursor);
}

QSize Switch::sizeHint() const {
  const QFontMetrics metrics(font());
  return {trackWidth + gap + metrics.horizontalAdvance(text()) + 4,
          std::max(trackHeight + 4, metrics.height() + 4)};
}

bool Switch::hitButton(const QPoint& pos) const {
  // The whole widget toggles, including the label and any empty space beside it; the base class
  // would test against the style's own check box shape.
  return rect().contains(pos);
}

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPalette& colors = palette();
  const QRectF track(2, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
  const double radius = trackHeight / 2.0;

  if (hasFocus()) {
    QColor ring = colors.color(QPalette::Highlight);
    ring.setAlphaF(0.55f);
    painter.setPen(QPen(ring, 3));
    painter.setBrush(Qt::NoBrush);
    // The 3 wide pen is centred 1.5 outside the track, so the ring's inner edge meets the track.
    painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
  }
  QColor fill = isChecked()
                    ? ActivityStyle::color(ActivityStyle::Tone::accent, colors)
                    : ActivityStyle::fill(colors, ActivityStyle::isDark(colors) ? 0.5 : 0.4);
  if (!isEnabled()) {
    fill.setAlphaF(fill.alphaF() * 0.5f);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);

  const double knob = trackHeight - 4;
  // The 14 wide knob keeps 2 from either end: with the track spanning 2 to 34, it starts at 4 when
  // off and 18 when on.
  const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
  // Painted first and 0.6 lower, so only a sliver shows beneath the knob.
  painter.setBrush(QColor(0, 0, 0, 40));
  painter.drawEllipse(QRectF(x, track.top() + 2.6, knob, knob));  // its shadow
  painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(235, 235, 235));
  painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));

  painter.setPen(isEnabled() ? colors.color(QPalette::WindowText)
                             : ActivityStyle::secondary(colors));
  const QRect label = rect().adjusted(trackWidth + 2 + gap, 0, 0, 0);
  painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace oskavel

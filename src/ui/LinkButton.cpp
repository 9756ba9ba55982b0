/*
 * Replaces the push button's own painting with link text, and its size with that of the text plus
 * a small inset. Entering and leaving record the hover and ask for a repaint; paintEvent() then
 * picks colour and underline from the hover, focus, pressed and enabled states.
 */
#include "ui/LinkButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

namespace oskavel {

namespace {
constexpr int inset = 2;  // room for the focus ring
}

LinkButton::LinkButton(const QString& text, ActivityStyle::Text style, QWidget* parent)
    : QPushButton(text, parent) {
  setFont(ActivityStyle::font(style, QApplication::font()));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  // In a dialog a push button is otherwise auto-default and could answer the Enter key.
  setAutoDefault(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(text()) + 2 * inset, metrics.height() + 2 * inset};
}

void LinkButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QPushButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QPushButton::leaveEvent(event);
}

void LinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPalette& colors = palette();
  QColor ink = ActivityStyle::color(ActivityStyle::Tone::accent, colors);
  if (!isEnabled()) {
    ink = ActivityStyle::secondary(colors);
  } else if (isDown()) {
    ink = ink.darker(130);
  }
  if (hasFocus()) {
    QColor ring = colors.color(QPalette::Highlight);
    ring.setAlphaF(0.8f);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so the stroke isn't cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
  }
  // The underline goes on a copy, so painting leaves the widget's own font alone.
  QFont face = font();
  face.setUnderline(isEnabled() && (hovered_ || hasFocus()));
  painter.setFont(face);
  painter.setPen(ink);
  painter.drawText(rect().adjusted(inset, inset, -inset, -inset), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
}

}  // namespace oskavel

#include "account/views/AppleSignInButton.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include "ui/ActivityStyle.h"

namespace oskavel {

AppleSignInButton::AppleSignInButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
  setText(QStringLiteral("Sign in with Apple"));
  setFixedSize(buttonWidth, buttonHeight);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  QFont face = QApplication::font();
  face.setWeight(QFont::DemiBold);
  setFont(face);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) {
      action_();
    }
  });
}

void AppleSignInButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void AppleSignInButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

QPainterPath AppleSignInButton::mark(const QRectF& box) {
  // Drawn on a unit square 0.82 wide and 1 high: two lobes with a notch at the
  // bottom, a bite out of the right side, and a leaf above.
  QPainterPath body;
  body.moveTo(0.41, 0.29);
  body.cubicTo(0.50, 0.23, 0.76, 0.18, 0.80, 0.47);
  body.cubicTo(0.83, 0.76, 0.68, 0.98, 0.57, 0.98);
  body.cubicTo(0.49, 0.98, 0.48, 0.94, 0.41, 0.94);
  body.cubicTo(0.34, 0.94, 0.33, 0.98, 0.25, 0.98);
  body.cubicTo(0.14, 0.98, -0.01, 0.76, 0.02, 0.47);
  body.cubicTo(0.06, 0.18, 0.32, 0.23, 0.41, 0.29);
  body.closeSubpath();
  QPainterPath bite;
  bite.addEllipse(QPointF(0.90, 0.52), 0.15, 0.17);
  QPainterPath leaf;
  leaf.moveTo(0.41, 0.24);
  leaf.cubicTo(0.40, 0.11, 0.49, 0.02, 0.60, 0.0);
  leaf.cubicTo(0.61, 0.12, 0.52, 0.22, 0.41, 0.24);
  leaf.closeSubpath();
  QPainterPath apple = body.subtracted(bite).united(leaf);

  QTransform place;
  place.translate(box.left(), box.top());
  place.scale(box.height(), box.height());
  return place.map(apple);
}

void AppleSignInButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  constexpr double radius = 6;

  QColor fill(0, 0, 0);
  if (isDown()) {
    fill = QColor(58, 58, 60);
  } else if (hovered_ && isEnabled()) {
    fill = QColor(30, 30, 32);
  }
  painter.setOpacity(isEnabled() ? 1.0 : 0.45);
  painter.setPen(ActivityStyle::isDark(palette()) ? QPen(QColor(255, 255, 255, 70), 1) : Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(frame, radius, radius);

  const QFontMetricsF metrics(font());
  const double markHeight = std::round(height() * 0.5);
  const double markWidth = markHeight * 0.82;
  const double gap = 5;
  const double textWidth = metrics.horizontalAdvance(text());
  const double left = (width() - markWidth - gap - textWidth) / 2;
  const QRectF markBox(left, (height() - markHeight) / 2 - 1, markWidth, markHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawPath(mark(markBox));
  painter.setPen(Qt::white);
  painter.drawText(QRectF(markBox.right() + gap, 0, textWidth + 2, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());

  if (hasFocus()) {
    painter.setOpacity(1);
    QColor ring = palette().color(QPalette::Highlight);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  }
}

}  // namespace oskavel

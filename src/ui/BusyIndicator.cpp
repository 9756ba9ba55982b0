/*
 * Animates the wheel with a timer that runs between the show and hide events, so a hidden one asks
 * for no repaints. A tick moves the phase on by one spoke and requests a repaint, which works out
 * the fading from the phase alone.
 */
#include "ui/BusyIndicator.h"

#include <QPainter>
#include <QTimer>
#include <cmath>
#include <numbers>

namespace oskavel {

BusyIndicator::BusyIndicator(int frame, double scale, QWidget* parent)
    : QWidget(parent), frame_(frame), scale_(scale), timer_(new QTimer(this)) {
  setFixedSize(frame, frame);
  setAccessibleName(QStringLiteral("Working"));
  // 83 ms a step after integer division, so twelve steps take just under a second.
  timer_->setInterval(1000 / spokes);
  connect(timer_, &QTimer::timeout, this, [this] {
    phase_ = (phase_ + 1) % spokes;
    update();
  });
}

bool BusyIndicator::isTurning() const {
  return timer_->isActive();
}

void BusyIndicator::showEvent(QShowEvent* event) {
  timer_->start();
  QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  timer_->stop();
  QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = frame_ * scale_ / 2;
  const double inner = radius * 0.48;
  const double width = std::max(1.2, radius * 0.2);
  QColor ink = palette().color(QPalette::WindowText);
  painter.translate(QRectF(rect()).center());
  for (int i = 0; i < spokes; ++i) {
    // The newest spoke is darkest; the trail fades behind it.
    const int age = (phase_ - i + spokes) % spokes;
    // With phase 2, spoke 11 has age 3 and alpha 0.85 - 0.65 * 3 / 11, about 0.67; the oldest gets
    // 0.2.
    ink.setAlphaF(static_cast<float>(0.85 - 0.65 * age / (spokes - 1)));
    painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
    // The quarter turn taken off puts spoke 0 at the top.
    const double angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
    painter.drawLine(
        QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
        QPointF(std::cos(angle) * (radius - width / 2), std::sin(angle) * (radius - width / 2)));
  }
}

}  // namespace oskavel

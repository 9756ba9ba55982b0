/*
 * Paints the day's goal as a row of text over a progress bar. setGoal() stores the goal, from
 * which painting derives both texts, while the bar's length comes from shownFraction_, which the
 * animation moves towards the goal's fraction. The geometry methods share textHeight(), so the
 * size hint, the text row and the bar agree for whatever font is set.
 */
#include "activity/window/GoalBar.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "ui/ActivityStyle.h"

namespace oskavel {

namespace {

QFont titleFont(const QFont& base) {
  QFont font = ActivityStyle::font(ActivityStyle::Text::callout, base);
  font.setWeight(QFont::Medium);
  return font;
}

QFont detailFont(const QFont& base) {
  return ActivityStyle::font(ActivityStyle::Text::callout, base);
}

}  // namespace

GoalBar::GoalBar(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  animation_->setDuration(animationMs);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownFraction_ = value.toDouble();
    update();
  });
}

QString GoalBar::title(const DailyGoal& goal) {
  const QString minutes = QString::number(static_cast<int>(DailyGoal::goalMinutes));
  const int64_t reached = goal.reachedGoals();
  // Zero and negative counts both read as a goal not reached yet.
  if (reached <= 0) {
    return QStringLiteral("Daily goal: ") + minutes + QStringLiteral(" min moving");
  }
  if (reached == 1) {
    return QStringLiteral("Goal reached! Next ") + minutes + QStringLiteral(" min");
  }
  return QStringLiteral("Goal reached ") + QString::number(reached) + QChar(0x00D7) +
         QStringLiteral("! Next ") + minutes + QStringLiteral(" min");
}

QString GoalBar::detail(const DailyGoal& goal) {
  if (goal.showsRemaining()) {
    // The remaining time is in seconds and rounds up: 890 s gives 15 min. The lower limit of 1
    // keeps a remainder of zero from reading "0 min to go".
    const double minutes = std::max(1.0, std::ceil(goal.remaining / 60));
    return QString::number(static_cast<int64_t>(minutes)) + QStringLiteral(" min to go");
  }
  return QString::number(static_cast<int64_t>(std::round(goal.fraction * 100))) +
         QStringLiteral("%");
}

void GoalBar::setGoal(const DailyGoal& goal) {
  // Until the first call goal_ is only a placeholder, so comparing with it would say nothing; the
  // first goal counts as a change in everything.
  const bool first = !hasGoal_;
  const bool moved = first || goal.fraction != goal_.fraction;
  // Compares the texts, not the numbers: going from 20.1 to 20.3 per cent moves the bar but still
  // reads "20%", so no accessibility event is sent. Both comparisons need the old goal and must
  // come before goal_ is replaced.
  const bool retitled = first || title(goal) != title(goal_) || detail(goal) != detail(goal_);
  goal_ = goal;
  hasGoal_ = true;
  if (moved) {
    animation_->stop();
    // The first goal, or one set while hidden, is taken over at once, so the bar does not run up
    // from an outdated length.
    if (first || !isVisible()) {
      shownFraction_ = goal.fraction;
    } else {
      // Starts from the length now on screen, so a goal that arrives in mid-animation does not
      // make the bar jump.
      animation_->setStartValue(shownFraction_);
      animation_->setEndValue(goal.fraction);
      animation_->start();
    }
  }
  if (retitled) {
    QAccessibleValueChangeEvent event(this, detail(goal_));
    QAccessible::updateAccessibility(&event);
  }
  update();
}

bool GoalBar::isAnimating() const {
  return animation_->state() == QAbstractAnimation::Running;
}

int GoalBar::textHeight() const {
  return std::max(QFontMetrics(titleFont(font())).height(),
                  QFontMetrics(detailFont(font())).height());
}

QRectF GoalBar::barRect() const {
  return QRectF(padding, padding + textHeight() + rowGap, width() - 2 * padding, barHeight);
}

QRectF GoalBar::fillRect() const {
  const QRectF bar = barRect();
  // At least 8 px are filled, so a small fraction still shows as a rounded blob, and a fraction
  // above 1 stops at the bar's end. In a bar 376 px wide, 0.5 fills 188 px, while 0.01 would give
  // 3.76 and is raised to 8. The bar must be no narrower than minimumFill, as std::clamp requires
  // ordered limits.
  const double fill = std::clamp(bar.width() * shownFraction_, minimumFill, bar.width());
  return QRectF(bar.left(), bar.top(), fill, bar.height());
}

QSize GoalBar::sizeHint() const {
  return QSize(400, padding + textHeight() + rowGap + barHeight + padding);
}

QSize GoalBar::minimumSizeHint() const {
  return QSize(160, sizeHint().height());
}

void GoalBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  ActivityStyle::paintBox(painter, QRectF(rect()), palette(), 0.08);

  const QRect textRow(padding, padding, width() - 2 * padding, textHeight());
  const QString right = detail(goal_);
  const QFont detailType = detailFont(font());
  const int rightWidth = QFontMetrics(detailType).horizontalAdvance(right);
  painter.setFont(titleFont(font()));
  painter.setPen(palette().color(QPalette::WindowText));
  // The title gives way to the detail: it ends 8 px before it and is elided, while the detail is
  // drawn in full.
  const QRect titleRect = textRow.adjusted(0, 0, -(rightWidth + 8), 0);
  painter.drawText(
      titleRect, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetrics(painter.font()).elidedText(title(goal_), Qt::ElideRight, titleRect.width()));
  painter.setFont(detailType);
  painter.setPen(ActivityStyle::color(ActivityStyle::Tone::accent, palette()));
  painter.drawText(textRow, Qt::AlignRight | Qt::AlignVCenter, right);

  const QRectF bar = barRect();
  const double radius = bar.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(ActivityStyle::fill(palette(), 0.15));
  painter.drawRoundedRect(bar, radius, radius);
  // The fill goes over the track with the same radius, so their left ends coincide.
  painter.setBrush(ActivityStyle::accent());
  painter.drawRoundedRect(fillRect(), radius, radius);
}

}  // namespace oskavel

/*
 * Draws a row of day bars and lets the mouse or the keyboard choose one of them. Painting, hit
 * testing and the keyboard's ring share one geometry: the bar area lies between the caption and
 * axis rows, columns divide it, and a bar is the lower part of its column. The choice is held as a
 * day key and looked up again at each use, so it does not depend on positions. Pointer and key
 * handlers both change it through setHover, while keyboardChoice_ records which of them rules and
 * so what clears it.
 */
#include "activity/window/Bars.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "activity/format/Fmt.h"

namespace oskavel {

namespace {

QFont captionFont(const QFont& base) {
  return ActivityStyle::font(ActivityStyle::Text::caption, base);
}

QFont axisFont(const QFont& base) {
  return ActivityStyle::font(ActivityStyle::Text::caption2, base);
}

}  // namespace

Bars::Bars(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a button is held, and hovering would choose
  // nothing.
  setMouseTracking(true);
  // Tab reaches the chart; a click only points at a bar, as hovering does.
  setFocusPolicy(Qt::TabFocus);
  // The fixed vertical policy holds the chart at the 150 of sizeHint; only its width follows the
  // layout.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Fills values_ in step with days_, since one index serves both. `value` is used only during this
// call, but `label` is kept and called at later paints, so whatever it captures must live that
// long.
void Bars::setDays(std::vector<ChairDay> days, const std::function<double(const ChairDay&)>& value,
                   ActivityStyle::Tone color, std::function<QString(double)> label) {
  days_ = std::move(days);
  values_.clear();
  values_.reserve(days_.size());
  for (const ChairDay& day : days_) {
    values_.push_back(value(day));
  }
  color_ = color;
  label_ = std::move(label);
  update();
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

double Bars::top() const {
  // Starting at 1 keeps the division in barRect away from zero when every day is 0.
  double top = 1;
  for (double v : values_) {
    top = std::max(top, v);
  }
  return top;
}

// A key whose day is not in days_ gives no index, so the caption falls back to the maximum though
// hover_ is still set.
std::optional<size_t> Bars::hoveredIndex() const {
  if (!hover_) {
    return std::nullopt;
  }
  for (size_t i = 0; i < days_.size(); ++i) {
    if (days_[i].day == *hover_) {
      return i;
    }
  }
  return std::nullopt;
}

QString Bars::valueText(size_t index) const {
  const double v = values_.at(index);
  return v > 0 && label_ ? label_(v) : QStringLiteral("rest day");
}

QString Bars::dayText(size_t index) const {
  return Fmt::day(days_.at(index).date);
}

QString Bars::caption() const {
  if (auto index = hoveredIndex()) {
    return dayText(*index) + QStringLiteral(": ") + valueText(*index);
  }
  // label_ is empty until setDays supplies one, and calling an empty std::function throws.
  return QStringLiteral("Max ") + (label_ ? label_(top()) : QString());
}

void Bars::setHover(std::optional<std::string> dayKey) {
  // Pointer moves within one bar stop here, without a repaint or an announcement for each.
  if (dayKey == hover_) {
    return;
  }
  hover_ = std::move(dayKey);
  update();
  announce();
}

void Bars::announce() {
  if (auto index = hoveredIndex(); index && hasFocus()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(static_cast<int>(*index));
    QAccessible::updateAccessibility(&event);
  }
}

int Bars::captionHeight() const {
  return QFontMetrics(captionFont(font())).height();
}

int Bars::axisHeight() const {
  return QFontMetrics(axisFont(font())).height();
}

QRectF Bars::barArea() const {
  const double top = captionHeight() + rowGap;
  const double bottom = height() - axisHeight() - rowGap;
  return QRectF(0, top, width(), std::max(0.0, bottom - top));
}

QRectF Bars::columnRect(size_t index) const {
  const QRectF area = barArea();
  const auto count = static_cast<double>(days_.size());
  if (count == 0 || index >= days_.size()) {
    return {};
  }
  // A quarter of each day's share is gap, but at least 2. At width 400, 30 days get gaps of 3.33
  // and bars of about 10.1; at width 120 the share is 4, so the floor of 2 applies and bars are
  // about 2.07 wide.
  const double gap = std::max(2.0, area.width() / count * 0.25);
  const double barWidth = std::max(0.0, (area.width() - gap * (count - 1)) / count);
  const double left = area.left() + static_cast<double>(index) * (barWidth + gap);
  return QRectF(left, area.top(), barWidth, area.height());
}

QRectF Bars::barRect(size_t index) const {
  QRectF column = columnRect(index);
  if (column.isNull()) {
    return column;
  }
  const double v = values_[index];
  // With a top of 5000 and a column 100 high, a value of 50 would be 1 high and is raised to 3.
  const double height = v > 0 ? std::max(minimumBar, v / top() * column.height()) : minimumBar;
  column.setTop(column.bottom() - std::min(height, column.height()));
  return column;
}

// The gaps belong to no column, so a pointer between two bars finds none.
std::optional<size_t> Bars::indexAt(const QPointF& point) const {
  for (size_t i = 0; i < days_.size(); ++i) {
    if (columnRect(i).contains(point)) {
      return i;
    }
  }
  return std::nullopt;
}

QSize Bars::sizeHint() const {
  return QSize(400, 150);
}

QSize Bars::minimumSizeHint() const {
  return QSize(120, 150);
}

void Bars::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QColor secondary = ActivityStyle::secondary(pal);

  painter.setFont(captionFont(font()));
  painter.setPen(secondary);
  painter.drawText(QRect(0, 0, width(), captionHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                   caption());

  const auto hovered = hoveredIndex();
  const QColor full =
      color_ == ActivityStyle::Tone::accent ? ActivityStyle::accent() : ActivityStyle::cool();
  QColor faded = full;
  faded.setAlphaF(0.45);
  const QColor empty = ActivityStyle::fill(pal, 0.15);
  painter.setPen(Qt::NoPen);
  for (size_t i = 0; i < days_.size(); ++i) {
    const QRectF bar = barRect(i);
    // Half the bar's size caps the radius: a stub 3 high is rounded by 1.5.
    const double r = std::min({radius, bar.width() / 2, bar.height() / 2});
    if (values_[i] > 0) {
      painter.setBrush(!hovered || *hovered == i ? full : faded);
    } else {
      painter.setBrush(empty);
    }
    painter.drawRoundedRect(bar, r, r);
  }
  if (hovered && showsKeyboardChoice()) {
    // The keyboard's choice: a ring around its column.
    QPen ring(pal.color(QPalette::Highlight), 1.5);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(columnRect(*hovered).adjusted(-1.5, -1.5, 1.5, 1.5), 4, 4);
  }

  painter.setFont(axisFont(font()));
  painter.setPen(secondary);
  const QRect axis(0, height() - axisHeight(), width(), axisHeight());
  painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter,
                   days_.empty() ? QString() : Fmt::day(days_.front().date));
  painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Today"));
}

bool Bars::showsKeyboardChoice() const {
  return keyboardChoice_ && hasFocus();
}

void Bars::mouseMoveEvent(QMouseEvent* event) {
  // The pointer takes over from the keyboard until a key is pressed again.
  if (keyboardChoice_) {
    keyboardChoice_ = false;
    update();
  }
  const auto index = indexAt(event->position());
  if (index) {
    setHover(days_[*index].day);
  } else if (auto shown = hoveredIndex(); shown) {
    // Leaving a bar clears only its own key.
    setHover(std::nullopt);
  }
  QWidget::mouseMoveEvent(event);
}

void Bars::leaveEvent(QEvent* event) {
  // A keyboard choice survives the pointer's leaving.
  if (!keyboardChoice_) {
    setHover(std::nullopt);
  }
  QWidget::leaveEvent(event);
}

void Bars::keyPressEvent(QKeyEvent* event) {
  // Returning here also keeps size() - 1 below from wrapping round.
  if (days_.empty()) {
    QWidget::keyPressEvent(event);
    return;
  }
  const size_t last = days_.size() - 1;
  // With nothing chosen, the keys start from the last day: of 14 bars, Left goes to index 12 and
  // Right stays at 13.
  const size_t current = hoveredIndex().value_or(last);
  size_t next = current;
  switch (event->key()) {
    case Qt::Key_Left:
      next = current > 0 ? current - 1 : 0;
      break;
    case Qt::Key_Right:
      next = std::min(current + 1, last);
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = last;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  keyboardChoice_ = true;
  setHover(days_[next].day);
  // At either end the key is unchanged and setHover returns early, yet the ring may have to
  // appear.
  update();
}

void Bars::focusInEvent(QFocusEvent* event) {
  // Coming by the keyboard, the chart starts on today; coming back with its window it
  // keeps what it had.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    keyboardChoice_ = true;
    if (!hoveredIndex() && !days_.empty()) {
      setHover(days_.back().day);
    }
  }
  update();
  QWidget::focusInEvent(event);
}

void Bars::focusOutEvent(QFocusEvent* event) {
  // A bar chosen by the pointer stays chosen when the focus goes.
  if (keyboardChoice_) {
    setHover(std::nullopt);
  }
  keyboardChoice_ = false;
  update();
  QWidget::focusOutEvent(event);
}

}  // namespace oskavel

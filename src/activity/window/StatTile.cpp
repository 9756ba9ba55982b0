/*
 * Paints one figure over its wrapped caption and tells the row how much room they need. Height is
 * measured with the full-size value type, so it never depends on the shrunken size that arrives
 * later. After setStat() asks for a new layout, the row sets the tile's width, reads
 * fittingPointSize() from it and hands a common size back through setValuePointSize(), which only
 * repaints.
 */
#include "activity/window/StatTile.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace oskavel {

namespace {

// labelRect() measures and paintEvent() draws with these same flags; if they differed, the caption
// could wrap onto more lines than it has room for.
constexpr int labelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont labelFont(const QFont& base) {
  return ActivityStyle::font(ActivityStyle::Text::caption, base);
}

}  // namespace

StatTile::StatTile(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void StatTile::setStat(const Stat& stat) {
  if (stat == stat_) {
    return;
  }
  // A change of colour alone leaves the measurements as they were, so it only repaints.
  const bool relayout = stat.label != stat_.label || stat.value != stat_.value;
  stat_ = stat;
  if (relayout) {
    updateGeometry();  // the row works out its lines and its type size again
  }
  update();
  // Built after stat_ is replaced, so assistive tools are told the new value.
  QAccessibleValueChangeEvent event(this, stat_.value);
  QAccessible::updateAccessibility(&event);
}

double StatTile::fittingPointSize() const {
  QFont font = ActivityStyle::value(this->font());
  const double full = font.pointSizeF();
  const int inner = width() - 2 * padding;
  // Steps down by half a point: from 20 it tries 20, 19.5 and so on to 15.5, then returns 15
  // without measuring, so a value can still be too wide at the floor.
  for (double size = full; size > full * smallestScale; size -= 0.5) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(stat_.value) <= inner) {
      return size;
    }
  }
  return full * smallestScale;
}

void StatTile::setValuePointSize(double size) {
  if (size != valuePointSize_) {
    valuePointSize_ = size;
    update();
  }
}

QFont StatTile::valueFont() const {
  QFont font = ActivityStyle::value(this->font());
  if (valuePointSize_ > 0) {
    // A size set under an earlier, larger font must not push the value past the present full size.
    font.setPointSizeF(std::min(valuePointSize_, font.pointSizeF()));
  }
  return font;
}

QRect StatTile::labelRect(int width) const {
  const int inner = std::max(1, width - 2 * padding);
  const QFontMetrics valueMetrics(ActivityStyle::value(font()));
  const QFontMetrics metrics(labelFont(font()));
  // The 10000 is just a tall limit, so that the width alone decides the wrapping.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, inner, 10000), labelFlags, stat_.label);
  // Room for the label's lines, at least one.
  const int height = std::max(metrics.height(), bounds.height());
  return QRect(padding, padding + valueMetrics.height() + rowGap, inner, height);
}

int StatTile::heightForWidth(int width) const {
  // QRect::bottom() is top + height - 1, hence the 1: a value line of 30 and a caption of 14 give
  // a top of 44, a bottom of 57 and a height of 70.
  return labelRect(width).bottom() + 1 + padding;
}

QSize StatTile::sizeHint() const {
  return QSize(120, heightForWidth(120));
}

QSize StatTile::minimumSizeHint() const {
  // The value at the smallest type, and the caption's longest word.
  QFont smallest = ActivityStyle::value(font());
  smallest.setPointSizeF(smallest.pointSizeF() * smallestScale);
  int inner = QFontMetrics(smallest).horizontalAdvance(stat_.value);
  const QFontMetrics caption(labelFont(font()));
  for (const QString& word : stat_.label.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    inner = std::max(inner, caption.horizontalAdvance(word));
  }
  const int width = 2 * padding + std::max(inner, 40);
  return QSize(width, heightForWidth(width));
}

void StatTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  ActivityStyle::paintBox(painter, QRectF(rect()), palette(), 0.08);

  const int inner = width() - 2 * padding;
  const QFontMetrics valueMetrics(ActivityStyle::value(font()));
  painter.setFont(valueFont());
  painter.setPen(ActivityStyle::color(stat_.color, palette()));
  // The value sits at the foot of the full-size type's line, so a smaller one keeps
  // close to its caption.
  const QRect valueRect(padding, padding, inner, valueMetrics.height());
  painter.drawText(valueRect, Qt::AlignLeft | Qt::AlignBottom, stat_.value);

  painter.setFont(labelFont(font()));
  painter.setPen(ActivityStyle::secondary(palette()));
  painter.drawText(labelRect(width()), labelFlags, stat_.label);
}

void StatTile::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace oskavel

/*
 * Sizes and paints one value above a wrapping caption. labelRect() is the geometry shared by
 * measuring and painting: heightForWidth() takes the tile's height from its bottom edge, and
 * paintEvent() draws the caption into it. The value's line is measured in the full-size type even
 * when valueFontFor() picks a smaller one, so a long value does not change the tile's height.
 */
#include "activity/window/StatTile.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace oskavel {

namespace {

// Used for measuring and for drawing; if the two differed, the caption could wrap into more lines
// than it has room for.
constexpr int labelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont labelFont(const QFont& base) {
  return ActivityStyle::font(ActivityStyle::Text::caption, base);
}

}  // namespace

StatTile::StatTile(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // A narrower tile wraps its caption into more lines and so needs more height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void StatTile::setStat(const Stat& stat) {
  // An unchanged stat causes no repaint and no accessibility event, so setStat() can be called on
  // each refresh.
  if (stat == stat_) {
    return;
  }
  // Compared before stat_ is overwritten. Only the label affects the height; a new value needs
  // just a repaint.
  const bool relayout = stat.label != stat_.label;
  stat_ = stat;
  if (relayout) {
    updateGeometry();
  }
  update();
  QAccessibleValueChangeEvent event(this, stat_.value);
  QAccessible::updateAccessibility(&event);
}

QFont StatTile::valueFontFor(int innerWidth) const {
  QFont font = ActivityStyle::value(this->font());
  // Down to half its size, then the text is elided when painted.
  const double full = font.pointSizeF();
  // Tries half-point steps: a full size of 20 goes 20, 19.5 and so on to 10. If the text is too
  // wide even then, the font stays at 10.
  for (double size = full; size >= full * 0.5; size -= 0.5) {
    font.setPointSizeF(size);
    if (QFontMetrics(font).horizontalAdvance(stat_.value) <= innerWidth) {
      break;
    }
  }
  return font;
}

QFont StatTile::valueFont() const {
  return valueFontFor(width() - 2 * padding);
}

QRect StatTile::labelRect(int width) const {
  // A tile narrower than its two paddings, 24 pixels, still gets a width of 1 to wrap in.
  const int inner = std::max(1, width - 2 * padding);
  const QFontMetrics valueMetrics(ActivityStyle::value(font()));
  const QFontMetrics metrics(labelFont(font()));
  const QRect bounds = metrics.boundingRect(QRect(0, 0, inner, 10000), labelFlags, stat_.label);
  // Room for the label's lines, at least one.
  const int height = std::max(metrics.height(), bounds.height());
  return QRect(padding, padding + valueMetrics.height() + rowGap, inner, height);
}

int StatTile::heightForWidth(int width) const {
  // QRect::bottom() is the last row inside the rectangle, hence the + 1. A label at y = 42 with a
  // height of 15 has its bottom at 56, so the tile is 57 + 12 = 69 high.
  return labelRect(width).bottom() + 1 + padding;
}

QSize StatTile::sizeHint() const {
  return QSize(120, heightForWidth(120));
}

QSize StatTile::minimumSizeHint() const {
  return QSize(2 * padding + 40, heightForWidth(2 * padding + 40));
}

void StatTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  ActivityStyle::paintBox(painter, QRectF(rect()), palette(), 0.08);

  const int inner = width() - 2 * padding;
  const QFont value = valueFontFor(inner);
  const QFontMetrics valueMetrics(ActivityStyle::value(font()));
  const QFontMetrics fitted(value);
  painter.setFont(value);
  painter.setPen(ActivityStyle::color(stat_.color, palette()));
  // The value sits on the baseline of the full-size type, so tiles line up.
  const QRect valueRect(padding, padding, inner, valueMetrics.height());
  painter.drawText(valueRect, Qt::AlignLeft | Qt::AlignBottom,
                   fitted.elidedText(stat_.value, Qt::ElideRight, inner));

  painter.setFont(labelFont(font()));
  painter.setPen(ActivityStyle::secondary(palette()));
  painter.drawText(labelRect(width()), labelFlags, stat_.label);
}

void StatTile::changeEvent(QEvent* event) {
  // The size hints are measured from the font, so the layout has to ask for them again.
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace oskavel

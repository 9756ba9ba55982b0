/*
 * Draws one line of text in a tone taken from the parent's palette. The tone is stored as the
 * label's own WindowText colour, and worked out again when the tone, the palette or the parent
 * changes. Eliding affects only the smallest width and the painting; text() keeps the full line.
 */
#include "ui/ActivityLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace oskavel {

ActivityLabel::ActivityLabel(ActivityStyle::Text text, ActivityStyle::Tone tone, QWidget* parent)
    : QLabel(parent), tone_(tone) {
  setTextFormat(Qt::PlainText);
  setFont(ActivityStyle::font(text, QApplication::font()));
  applyTone();
}

void ActivityLabel::setTone(ActivityStyle::Tone tone) {
  if (tone != tone_) {
    tone_ = tone;
    applyTone();
  }
}

void ActivityLabel::showText(const QString& text) {
  if (text != this->text()) {
    setText(text);
  }
}

void ActivityLabel::setElided(bool elided) {
  elided_ = elided;
  setWordWrap(false);
  updateGeometry();
}

QSize ActivityLabel::minimumSizeHint() const {
  QSize size = QLabel::minimumSizeHint();
  if (elided_) {
    // At most four "…" wide, but no wider than the text needs: with a 12-pixel "…", a 200-pixel
    // line may shrink to 48, while a 30-pixel one stays at 30.
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(QChar(0x2026)) * 4));
  }
  return size;
}

void ActivityLabel::paintEvent(QPaintEvent* event) {
  if (!elided_ || fontMetrics().horizontalAdvance(text()) <= contentsRect().width()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect area = contentsRect();
  painter.drawText(area, static_cast<int>(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void ActivityLabel::changeEvent(QEvent* event) {
  // setPalette in applyTone sends this same event before it returns; without the applying_ test
  // the two would call each other without end.
  if (event->type() == QEvent::PaletteChange && !applying_) {
    applyTone();
  } else if (event->type() == QEvent::ParentChange) {
    applyTone();
  }
  QLabel::changeEvent(event);
}

void ActivityLabel::applyTone() {
  // The tone is worked out from the surrounding palette, which this label's own
  // (changed) text colour must not feed back into.
  const QPalette surrounding = parentWidget() ? parentWidget()->palette() : QApplication::palette();
  QPalette own = palette();
  own.setColor(QPalette::WindowText, ActivityStyle::color(tone_, surrounding));
  applying_ = true;
  setPalette(own);
  applying_ = false;
}

}  // namespace oskavel

/*
 * Paints a round badge filled from a hue, with a name's first letter in the middle. set() works
 * the letter out once and asks for a repaint; paintEvent() then derives fill and letter colour
 * from the stored hue. The static helpers keep no state, so these rules also work without a
 * widget.
 */
#include "account/views/Avatar.h"

#include <QApplication>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

#include "ui/ActivityStyle.h"

namespace oskavel {

Avatar::Avatar(const QString& name, int64_t hue, QWidget* parent) : QWidget(parent), hue_(0) {
  setFixedSize(diameter, diameter);
  QFont letter = ActivityStyle::font(ActivityStyle::Text::caption, QApplication::font());
  letter.setBold(true);
  setFont(letter);
  set(name, hue);
}

void Avatar::set(const QString& name, int64_t hue) {
  // The same name and hue again cost no repaint. An empty name leaves initial_ empty, so it goes
  // through the full update each time.
  if (name == name_ && hue == hue_ && !initial_.isEmpty()) {
    return;
  }
  name_ = name;
  hue_ = hue;
  initial_ = initial(name);
  setAccessibleName(name);
  update();
}

QColor Avatar::color(int64_t hue) {
  // A C++ remainder keeps the sign of the dividend, hence the second step: -30 stays -30, then
  // becomes 330; 725 gives 5.
  const int64_t degrees = ((hue % 360) + 360) % 360;
  return QColor::fromHsvF(static_cast<float>(static_cast<double>(degrees) / 360.0), 0.55f, 0.85f,
                          1.0f);
}

namespace {

// Relative luminance of an sRGB colour, as the contrast rules of the web's
// accessibility guidelines define it.
double luminance(const QColor& color) {
  const auto linear = [](float c) {
    return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

}  // namespace

double Avatar::contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21. Taking
  // the larger luminance first makes the order of the arguments irrelevant.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Avatar::letterColor(int64_t hue) {
  // White on the darker hues, black on the light ones (yellow, green, cyan): the
  // better of the two always reads at more than 4.5 to 1.
  const QColor fill = color(hue);
  const QColor white(255, 255, 255);
  const QColor ink(0, 0, 0);
  return contrast(white, fill) >= contrast(ink, fill) ? white : ink;
}

QString Avatar::initial(const QString& name) {
  if (name.isEmpty()) {
    return {};
  }
  // A letter followed by a combining accent is two code units; cutting at the grapheme boundary
  // keeps them together.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
  const qsizetype end = graphemes.toNextBoundary();
  return name.left(end > 0 ? end : 1).toUpper();
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(hue_));
  const QRectF circle(0, 0, diameter, diameter);
  painter.drawEllipse(circle);
  if (!initial_.isEmpty()) {
    // The circle was drawn without a pen to have no outline, but text is drawn with the pen, so
    // one is set here.
    painter.setPen(letterColor(hue_));
    painter.drawText(circle, Qt::AlignCenter, initial_);
  }
}

}  // namespace oskavel

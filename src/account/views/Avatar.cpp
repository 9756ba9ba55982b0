#include "account/views/Avatar.h"

#include <QApplication>
#include <QPainter>
#include <QTextBoundaryFinder>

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
  const int64_t degrees = ((hue % 360) + 360) % 360;
  return QColor::fromHsvF(static_cast<float>(static_cast<double>(degrees) / 360.0), 0.55f, 0.85f,
                          1.0f);
}

QString Avatar::initial(const QString& name) {
  if (name.isEmpty()) {
    return {};
  }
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
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, initial_);
  }
}

}  // namespace oskavel

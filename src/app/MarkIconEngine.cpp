/*
 * Serves a tray's icon requests by drawing the mark in code at the size asked for. Painting and
 * both pixmap calls end in image(), which keeps the last picture and redraws it only when the size
 * or the device pixel ratio differs. They ask it for squares, so a request that is not square uses
 * its shorter side.
 */
#include "app/MarkIconEngine.h"

#include <QPainter>
#include <QPixmap>

namespace oskavel {

MarkIconEngine::MarkIconEngine(MarkInk ink, MarkPicture picture, QString themeName)
    : ink_(std::move(ink)), picture_(picture), themeName_(std::move(themeName)) {}

// The reference is to last_, so a later call with another size or ratio changes what it shows.
const QImage& MarkIconEngine::image(QSize size, double ratio) {
  if (last_.isNull() || last_.deviceIndependentSize().toSize() != size ||
      last_.devicePixelRatio() != ratio) {
    last_ = OskavelMark::picture(size, ratio, ink_, picture_);
  }
  return last_;
}

void MarkIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) {
  const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // Square, as tray icons are; the mark stands in its middle.
  const int side = std::min(rect.width(), rect.height());
  // A 30 x 22 rect gives side 22 and a square that starts 4 to the right.
  const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                     side, side);
  painter->drawImage(square, image(square.size(), ratio));
}

QPixmap MarkIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return scaledPixmap(size, mode, state, 1);
}

QPixmap MarkIconEngine::scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) {
  const int side = std::min(size.width(), size.height());
  if (side <= 0) {
    return {};
  }
  return QPixmap::fromImage(image(QSize(side, side), scale > 0 ? scale : 1));
}

QSize MarkIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
  const int side = std::min(size.width(), size.height());
  return {side, side};
}

QList<QSize> MarkIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
  return {QSize(22, 22), QSize(44, 44)};
}

}  // namespace oskavel

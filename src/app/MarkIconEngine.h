#pragma once

#include <QIconEngine>
#include <QImage>

#include "app/OskavelMark.h"

namespace oskavel {

// One picture of the tray mark as an icon, drawn sharp at whatever size and scale the
// tray asks for. `themeName`, where not empty, names the same picture in the icon
// theme: a D-Bus tray shows that one, recoloured to fit its panel, and falls back to
// the pixels where its theme lacks it.
class MarkIconEngine final : public QIconEngine {
 public:
  MarkIconEngine(MarkInk ink, MarkPicture picture, QString themeName = {});

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  // The sizes a D-Bus tray is sent: the panel's usual 22 pixels, and twice that for a
  // panel at scale 2.
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString iconName() override { return themeName_; }
  QString key() const override { return QStringLiteral("OskavelMark"); }
  bool isNull() override { return false; }
  QIconEngine* clone() const override { return new MarkIconEngine(*this); }

 private:
  const QImage& image(QSize size, double ratio);

  MarkInk ink_;
  MarkPicture picture_;
  QString themeName_;
  // The last picture drawn: a tray asks for the same size again and again.
  QImage last_;
};

}  // namespace oskavel

#pragma once

#include <QString>
#include <QWidget>

#include "ui/ActivityStyle.h"

namespace oskavel {

// A tile of one large value over a caption, on a faint rounded box. The tiles of a
// row share one size of value type (TileGrid gives it), shrunk as far as the longest
// value needs but no further than `smallestScale`: a row whose values would need less
// goes onto more lines instead.
class StatTile : public QWidget {
  Q_OBJECT

 public:
  struct Stat {
    QString value;
    QString label;
    ActivityStyle::Tone color = ActivityStyle::Tone::secondary;
    bool operator==(const Stat&) const = default;
  };

  static constexpr int padding = 12;
  static constexpr int rowGap = 2;
  static constexpr double smallestScale = 0.75;

  explicit StatTile(QWidget* parent = nullptr);

  void setStat(const Stat& stat);
  const Stat& stat() const { return stat_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The value's font as painted.
  QFont valueFont() const;
  // The largest point size, from the full one down to `smallestScale` of it, at which
  // the value fits the tile's present width.
  double fittingPointSize() const;
  // The point size the value is painted in; 0: the full size.
  void setValuePointSize(double size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect labelRect(int width) const;

  Stat stat_;
  double valuePointSize_ = 0;
};

}  // namespace oskavel

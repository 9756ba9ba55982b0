#pragma once

#include <QString>
#include <QWidget>

#include "ui/ActivityStyle.h"

namespace oskavel {

// A tile of one large value over a caption, on a faint rounded box. The value's type
// shrinks when a long value would not fit the tile's width.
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

  explicit StatTile(QWidget* parent = nullptr);

  void setStat(const Stat& stat);
  const Stat& stat() const { return stat_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The value's font at the tile's current width.
  QFont valueFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont valueFontFor(int innerWidth) const;
  QRect labelRect(int width) const;

  Stat stat_;
};

}  // namespace oskavel

#pragma once

#include <QLayout>
#include <vector>

namespace oskavel {

class StatTile;

// Today's tiles side by side, of one width and one height, all on one line while each
// value fits its tile at the smallest type, else on two lines of two (or one a line).
// The tiles then get one size of value type: the largest at which every value fits.
class TileGrid : public QLayout {
 public:
  explicit TileGrid(int spacing);
  ~TileGrid() override;

  void addTile(StatTile* tile);
  // How many tiles a line holds at this width.
  int columnsFor(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int tileWidth(int width, int columns) const;
  int tileHeight(int tileWidth) const;

  std::vector<QLayoutItem*> items_;
  std::vector<StatTile*> tiles_;
};

}  // namespace oskavel

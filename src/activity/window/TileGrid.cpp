#include "activity/window/TileGrid.h"

#include <algorithm>

#include "activity/window/StatTile.h"

namespace oskavel {

TileGrid::TileGrid(int spacing) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(spacing);
}

TileGrid::~TileGrid() {
  for (QLayoutItem* item : items_) {
    delete item;
  }
}

void TileGrid::addTile(StatTile* tile) {
  addChildWidget(tile);
  items_.push_back(new QWidgetItem(tile));
  tiles_.push_back(tile);
  invalidate();
}

void TileGrid::addItem(QLayoutItem* item) {
  // Only tiles belong here; anything else is kept (so it is deleted) but not placed.
  items_.push_back(item);
  invalidate();
}

int TileGrid::count() const {
  return static_cast<int>(items_.size());
}

QLayoutItem* TileGrid::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

QLayoutItem* TileGrid::takeAt(int index) {
  if (index < 0 || index >= count()) {
    return nullptr;
  }
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  std::erase_if(tiles_, [item](StatTile* tile) { return tile == item->widget(); });
  invalidate();
  return item;
}

Qt::Orientations TileGrid::expandingDirections() const {
  return Qt::Horizontal;
}

bool TileGrid::hasHeightForWidth() const {
  return true;
}

int TileGrid::tileWidth(int width, int columns) const {
  return std::max(0, (width - (columns - 1) * spacing()) / columns);
}

int TileGrid::tileHeight(int tileWidth) const {
  int height = 0;
  for (const StatTile* tile : tiles_) {
    height = std::max(height, tile->heightForWidth(tileWidth));
  }
  return height;
}

int TileGrid::columnsFor(int width) const {
  const int count = static_cast<int>(tiles_.size());
  int needs = 0;
  for (const StatTile* tile : tiles_) {
    needs = std::max(needs, tile->minimumSizeHint().width());
  }
  // The most that fit, among those that fill every line alike.
  for (int columns = count; columns > 1; --columns) {
    if (count % columns == 0 && tileWidth(width, columns) >= needs) {
      return columns;
    }
  }
  return 1;
}

int TileGrid::heightForWidth(int width) const {
  if (tiles_.empty()) {
    return 0;
  }
  const int columns = columnsFor(width);
  const int lines = (static_cast<int>(tiles_.size()) + columns - 1) / columns;
  return lines * tileHeight(tileWidth(width, columns)) + (lines - 1) * spacing();
}

QSize TileGrid::sizeHint() const {
  int width = 0;
  for (const StatTile* tile : tiles_) {
    width += tile->sizeHint().width();
  }
  width += std::max<int>(0, static_cast<int>(tiles_.size()) - 1) * spacing();
  return QSize(width, heightForWidth(width));
}

QSize TileGrid::minimumSize() const {
  // One tile a line at the narrowest; the height is the width's to say (a minimum of
  // every line stacked would hold the column at that height at any width).
  int width = 0;
  for (const StatTile* tile : tiles_) {
    width = std::max(width, tile->minimumSizeHint().width());
  }
  return QSize(width, tileHeight(width));
}

void TileGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (tiles_.empty()) {
    return;
  }
  const int columns = columnsFor(rect.width());
  const int height = tileHeight(tileWidth(rect.width(), columns));
  // What the division leaves is spread over the line, a point here and there, so
  // lines end flush and no tile is more than a point wider than another.
  const int shared = rect.width() - (columns - 1) * spacing();
  for (size_t i = 0; i < tiles_.size(); ++i) {
    const int column = static_cast<int>(i) % columns;
    const int line = static_cast<int>(i) / columns;
    const int left = rect.left() + column * shared / columns + column * spacing();
    const int right = rect.left() + (column + 1) * shared / columns + column * spacing();
    tiles_[i]->setGeometry(
        QRect(left, rect.top() + line * (height + spacing()), right - left, height));
  }
  double size = 0;
  for (const StatTile* tile : tiles_) {
    const double fits = tile->fittingPointSize();
    size = size == 0 ? fits : std::min(size, fits);
  }
  for (StatTile* tile : tiles_) {
    tile->setValuePointSize(size);
  }
}

}  // namespace oskavel

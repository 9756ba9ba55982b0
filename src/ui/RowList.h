#pragma once

#include <QVBoxLayout>
#include <cstddef>
#include <vector>

namespace oskavel {

// The rows of one list in a column, made as they are first needed and kept: a reload
// that brings the same lines only changes their texts, so the keyboard focus stays
// where it was. Rows beyond the list's length are hidden, not destroyed.
template <class Row>
class RowList {
 public:
  explicit RowList(QVBoxLayout* layout) : layout_(layout) {}

  // Shows `count` rows. A missing row is made with `make()` (which wires it) and added
  // to the layout; row i is filled with `fill(row, i)`.
  template <class Make, class Fill>
  void show(size_t count, Make make, Fill fill) {
    while (rows_.size() < count) {
      Row* row = make();
      layout_->addWidget(row);
      rows_.push_back(row);
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (i < count) {
        fill(*rows_[i], i);
      }
      rows_[i]->setVisible(i < count);
    }
    used_ = count;
  }

  QVBoxLayout* layout() const { return layout_; }

  // The rows in use, in order.
  std::vector<Row*> shown() const {
    return {rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(used_)};
  }

 private:
  QVBoxLayout* layout_;
  std::vector<Row*> rows_;
  size_t used_ = 0;
};

// A column without margins whose items stand `spacing` apart.
inline QVBoxLayout* plainColumn(int spacing) {
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

}  // namespace oskavel

#pragma once

#include <QLayout>
#include <vector>

namespace oskavel {

// A row that wraps instead of widening its window: the items stand side by side,
// leading first, and one that would reach past the trailing edge starts a new line.
// Trailing items (a header's buttons) sit at the trailing edge of a line they share
// with leading ones, and at the leading edge of a line of their own. Each line is as
// high as its tallest item, which the others are centred on.
class FlowRow : public QLayout {
 public:
  // `lineSpacing` below 0: the same as `spacing`.
  explicit FlowRow(int spacing, int lineSpacing = -1);
  ~FlowRow() override;

  void addTrailing(QWidget* widget);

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
  struct Entry {
    QLayoutItem* item;
    bool trailing;
  };

  // Places the items in `rect` (only measures when `apply` is false); the height used.
  int arrange(const QRect& rect, bool apply) const;

  std::vector<Entry> entries_;
  int lineSpacing_;
};

}  // namespace oskavel

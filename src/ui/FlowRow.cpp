/*
 * Lays items out in lines that wrap at the width available. One routine, arrange(), does both the
 * measuring and the placing: heightForWidth() runs it without touching the items and setGeometry()
 * runs it for real, so both break the lines alike. It first sorts the visible items into lines,
 * then goes down the lines to position them. Changes to the entries call invalidate() so that Qt
 * asks for the sizes again.
 */
#include "ui/FlowRow.h"

#include <QWidget>
#include <algorithm>

namespace oskavel {

FlowRow::FlowRow(int spacing, int lineSpacing)
    : lineSpacing_(lineSpacing < 0 ? spacing : lineSpacing) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(spacing);
}

FlowRow::~FlowRow() {
  for (const Entry& entry : entries_) {
    // The layout owns its items; deleting a widget's item leaves the widget itself to its parent.
    delete entry.item;
  }
}

void FlowRow::addTrailing(QWidget* widget) {
  addChildWidget(widget);
  entries_.push_back({new QWidgetItem(widget), true});
  invalidate();
}

void FlowRow::addItem(QLayoutItem* item) {
  entries_.push_back({item, false});
  invalidate();
}

int FlowRow::count() const {
  return static_cast<int>(entries_.size());
}

QLayoutItem* FlowRow::itemAt(int index) const {
  return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].item : nullptr;
}

// Ownership of the item passes to the caller. An index out of range gives null, which ends the
// usual loop that empties a layout.
QLayoutItem* FlowRow::takeAt(int index) {
  if (index < 0 || index >= count()) {
    return nullptr;
  }
  QLayoutItem* item = entries_[static_cast<size_t>(index)].item;
  entries_.erase(entries_.begin() + index);
  invalidate();
  return item;
}

Qt::Orientations FlowRow::expandingDirections() const {
  return Qt::Horizontal;
}

bool FlowRow::hasHeightForWidth() const {
  return true;
}

int FlowRow::heightForWidth(int width) const {
  // A height of zero will do, as arrange() reads just the position and width of the rectangle.
  return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowRow::sizeHint() const {
  // Everything on one line.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) {
      continue;
    }
    const QSize hint = entry.item->sizeHint();
    width += hint.width() + (shown++ > 0 ? spacing() : 0);
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

QSize FlowRow::minimumSize() const {
  // One item a line: the widest item's width.
  QSize size;
  for (const Entry& entry : entries_) {
    if (!entry.item->isEmpty()) {
      size = size.expandedTo(entry.item->minimumSize());
    }
  }
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct Placed {
    QLayoutItem* item;
    bool trailing;
    QSize size;
  };
  std::vector<std::vector<Placed>> lines(1);
  int used = 0;
  for (const Entry& entry : entries_) {
    if (entry.item->isEmpty()) {
      continue;
    }
    // As wide as it likes, but never wider than the row, nor narrower than it must.
    const int width = std::max(entry.item->minimumSize().width(),
                               std::min(entry.item->sizeHint().width(), area.width()));
    const int height = entry.item->hasHeightForWidth() ? entry.item->heightForWidth(width)
                                                       : entry.item->sizeHint().height();
    // In a row of 100 with spacing 10, items of 40, 40 and 30 break after the second: 90 + 10 + 30
    // exceeds 100. An empty line takes any item, so one wider than the row doesn't leave a blank
    // line before it.
    if (!lines.back().empty() && used + spacing() + width > area.width()) {
      lines.emplace_back();
      used = 0;
    }
    used += (lines.back().empty() ? 0 : spacing()) + width;
    lines.back().push_back({entry.item, entry.trailing, QSize(width, height)});
  }

  int y = area.top();
  for (const auto& line : lines) {
    if (line.empty()) {
      continue;
    }
    if (y > area.top()) {
      y += lineSpacing_;
    }
    int height = 0;
    int trailingWidth = 0;
    bool anyLeading = false;
    for (const Placed& p : line) {
      height = std::max(height, p.size.height());
      if (p.trailing) {
        trailingWidth += (trailingWidth > 0 ? spacing() : 0) + p.size.width();
      } else {
        anyLeading = true;
      }
    }
    if (apply) {
      int x = area.left();
      // QRect::right() is the last pixel inside, hence the 1. In an area from 0 to 199, trailing
      // items of 30 and 40 with spacing 10 take 80 and start at 120.
      int trailingX = anyLeading ? area.right() + 1 - trailingWidth : area.left();
      for (const Placed& p : line) {
        // Leading and trailing items advance separate positions, so the two kinds can be mixed in
        // the entries.
        int& at = p.trailing ? trailingX : x;
        const int top = y + (height - p.size.height()) / 2;
        p.item->setGeometry(QRect(QPoint(at, top), p.size));
        at += p.size.width() + spacing();
      }
    }
    y += height;
  }
  return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

}  // namespace oskavel

/*
 * Builds a row of checkable buttons that paint themselves as one joined bar, and keeps at most one
 * of them checked. Each button's position in the row is also its id in the button group and its
 * index in buttons_, so the three must stay in step. A click goes through the group, which
 * unchecks the previous segment and passes the id to onPicked. setSelected changes the checked
 * button directly and so stays silent.
 */
#include "settings/SegmentedControl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace oskavel {

namespace {

// One segment, drawn as part of a joined row: rounded only on the row's outer ends.
class SegmentButton final : public QAbstractButton {
 public:
  SegmentButton(const QString& title, bool first, bool last, QWidget* parent)
      : QAbstractButton(parent), first_(first), last_(last) {
    setText(title);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    // Measured from the current font, with 8 pixels of room left and right of the title and 5
    // above and below.
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 10};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const double radius = 5;
    // Neighbours share one border line: each segment draws its left border only,
    // the last one its right border too.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, last_ ? -0.5 : 0.5, -0.5);
    // For a segment that isn't last, the box ends half a pixel past the widget, so its right
    // border is clipped away: at 60 wide the box runs from 0.5 to 60.5, and the next segment's
    // left border closes it.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(box, radius, radius);
    // A plain rectangle over the left half squares off the rounded corners there; the next step
    // does the same on the right. A lone segment is both first and last and keeps its four round
    // corners.
    if (!first_) {
      path.addRect(box.adjusted(0, 0, -box.width() / 2, 0));
    }
    if (!last_) {
      path.addRect(box.adjusted(box.width() / 2, 0, 0, 0));
    }
    // Merges the overlapping shapes into one outline, as stroking them unmerged would draw lines
    // through the middle of the segment.
    path = path.simplified();

    const bool on = isChecked();
    QColor fill = on ? p.color(QPalette::Highlight) : p.color(QPalette::Button);
    if (isDown()) {
      fill = fill.darker(115);
    }
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(on ? fill.darker(120) : p.color(QPalette::Mid), 1));

    if (hasFocus()) {
      QPen ring(on ? p.color(QPalette::HighlightedText) : p.color(QPalette::Highlight), 1.5);
      painter.setPen(ring);
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 2, radius - 2);
    }
    QColor ink = on ? p.color(QPalette::HighlightedText) : p.color(QPalette::ButtonText);
    if (!isEnabled()) {
      ink = p.color(QPalette::Disabled, QPalette::ButtonText);
    }
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  const bool first_;
  const bool last_;
};

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  group_->setExclusive(true);
  for (int i = 0; i < titles.size(); ++i) {
    auto* button = new SegmentButton(titles[i], i == 0, i == titles.size() - 1, this);
    group_->addButton(button, i);
    // Every segment gets an equal share of the room beyond its title.
    row->addWidget(button, 1);
    buttons_.push_back(button);
  }
  // idClicked comes from clicks, not from setChecked. onPicked is read at that moment, so it may
  // be set or replaced after construction.
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
    if (onPicked) {
      onPicked(id);
    }
  });
}

void SegmentedControl::setSelected(std::optional<int> segment) {
  // An index out of range is treated like none: with three segments, both -1 and 3 clear the
  // selection.
  if (segment && *segment >= 0 && *segment < count()) {
    buttons_[static_cast<size_t>(*segment)]->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked: lift the rule to clear them all.
  group_->setExclusive(false);
  for (QAbstractButton* button : buttons_) {
    button->setChecked(false);
  }
  // Must be restored, or later clicks could leave several segments checked.
  group_->setExclusive(true);
}

std::optional<int> SegmentedControl::selected() const {
  // The group reports -1 when no button is checked.
  const int id = group_->checkedId();
  return id < 0 ? std::nullopt : std::optional<int>(id);
}

}  // namespace oskavel

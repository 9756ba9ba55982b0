/*
 * Draws a row of exclusive buttons as one control: the parent paints the track, and the segments
 * on top paint the thumb, the dividers and the text. Qt's auto-exclusive rule among the siblings
 * keeps the choice, so no index is stored; currentIndex() reads it from the checked states. A
 * click reports through onSelect, while setCurrentIndex() changes the choice without a report.
 * Assistive technology reaches the segments through an accessible object that a factory makes.
 */
#include "ui/SegmentedControl.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "ui/ActivityStyle.h"

namespace oskavel {

namespace {

constexpr double trackRadius = 6;
constexpr int inset = 2;

// A segment is one choice of several, as a radio button is: its one action chooses
// it exactly as a click does (a toggle would uncheck it without telling anyone).
class SegmentAccessible : public QAccessibleWidget {
 public:
  explicit SegmentAccessible(SegmentButton* segment)
      : QAccessibleWidget(segment, QAccessible::RadioButton) {}

  QString text(QAccessible::Text t) const override {
    // The visible text serves as the name unless one was set explicitly.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return segment()->text();
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = segment()->isChecked();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (segment()->isEnabled()) {
      names.prepend(pressAction());
    }
    return names;
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      if (segment()->isEnabled()) {
        // click() emits clicked, which is what leads to onSelect; setChecked() would change the
        // state without it.
        segment()->click();
      }
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // The cast holds because segmentFactory() makes this object for segments alone.
  SegmentButton* segment() const { return static_cast<SegmentButton*>(widget()); }
};

QAccessibleInterface* segmentFactory(const QString& className, QObject* object) {
  // Must match the class's name in its meta-object, namespace included. Null for other names lets
  // Qt go on to other factories.
  if (className == QLatin1String("oskavel::SegmentButton")) {
    return new SegmentAccessible(static_cast<SegmentButton*>(object));
  }
  return nullptr;
}

}  // namespace

SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  // A static's initialiser runs once, so the factory is installed with the first button and not
  // again for later ones.
  static const bool accessible = [] {
    QAccessible::installFactory(segmentFactory);
    return true;
  }();
  (void)accessible;
  setText(text);
  setCheckable(true);
  // Works among buttons with the same parent, which is why the control makes the segments its
  // direct children.
  setAutoExclusive(true);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SegmentButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(text()) + 20, metrics.height() + 10);
}

QSize SegmentButton::minimumSizeHint() const {
  return sizeHint();
}

void SegmentButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const bool dark = ActivityStyle::isDark(pal);
  const QRectF bounds = QRectF(rect());

  // A divider between two unselected neighbours.
  if (auto* control = qobject_cast<SegmentedControl*>(parentWidget()); control && !isChecked()) {
    const auto& all = control->segments();
    const auto self = std::find(all.begin(), all.end(), this);
    // The right-hand segment of a pair draws the line, at its left edge. Of four with the second
    // chosen, just the fourth does: the third has a checked neighbour, and the first has none
    // before it.
    if (self != all.begin() && self != all.end() && !(*(self - 1))->isChecked()) {
      painter.setPen(QPen(ActivityStyle::fill(pal, 0.3), 1));
      painter.drawLine(QPointF(0.5, bounds.top() + 6), QPointF(0.5, bounds.bottom() - 6));
    }
  }

  if (isChecked()) {
    const QRectF thumb = bounds.adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(ActivityStyle::fill(pal, dark ? 0.25 : 0.18), 1));
    painter.setBrush(dark ? pal.color(QPalette::Button).lighter(130) : pal.color(QPalette::Base));
    // The half pixel lines the 1-pixel outline up with whole pixels; the radius less the inset
    // keeps the corners parallel to the track's.
    painter.drawRoundedRect(thumb.adjusted(0.5, 0.5, -0.5, -0.5), trackRadius - inset,
                            trackRadius - inset);
  } else if (underMouse() && isEnabled()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ActivityStyle::fill(pal, 0.06));
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), trackRadius - inset,
                            trackRadius - inset);
  }

  if (hasFocus()) {
    painter.setPen(QPen(pal.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), trackRadius - 1, trackRadius - 1);
  }

  QFont type = font();
  if (isChecked()) {
    type.setWeight(QFont::DemiBold);
  }
  painter.setFont(type);
  QColor ink = pal.color(QPalette::WindowText);
  if (!isChecked()) {
    ink.setAlphaF(0.78);
  }
  // Comes after the checked test, so a disabled segment gets this colour whether chosen or not.
  if (!isEnabled()) {
    ink = ActivityStyle::secondary(pal);
  }
  painter.setPen(ink);
  painter.drawText(bounds, Qt::AlignCenter, text());
}

SegmentedControl::SegmentedControl(const QStringList& segments, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (int i = 0; i < segments.size(); ++i) {
    auto* segment = new SegmentButton(segments[i], this);
    segments_.push_back(segment);
    row->addWidget(segment);
    connect(segment, &QAbstractButton::clicked, this, [this, i] {
      update();
      // Dividers depend on a neighbour's state, so a change of one segment can alter another's
      // look.
      for (auto* s : segments_) {
        s->update();
      }
      // Runs once the states have changed, so currentIndex() already gives i. Clicking the chosen
      // segment again calls it too.
      if (onSelect) {
        onSelect(i);
      }
    });
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrentIndex(int index) {
  if (index < 0) {
    // No choice matches: every segment off (auto-exclusive buttons keep one on, so
    // the rule is lifted meanwhile).
    for (auto* s : segments_) {
      s->setAutoExclusive(false);
      s->setChecked(false);
      s->setAutoExclusive(true);
      s->update();
    }
    return;
  }
  // An index past the end changes nothing.
  if (index >= static_cast<int>(segments_.size()) || segments_[index]->isChecked()) {
    return;
  }
  // The auto-exclusive rule switches the previous segment off.
  segments_[index]->setChecked(true);
  for (auto* s : segments_) {
    s->update();
  }
}

int SegmentedControl::currentIndex() const {
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i]->isChecked()) {
      return static_cast<int>(i);
    }
  }
  // No segment is checked, as at first or after a negative index was set.
  return -1;
}

void SegmentedControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ActivityStyle::fill(palette(), 0.14));
  painter.drawRoundedRect(QRectF(rect()), trackRadius, trackRadius);
}

}  // namespace oskavel

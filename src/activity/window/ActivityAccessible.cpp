/*
 * Describes the custom-drawn widgets to assistive tools. Qt hands activityFactory() a class name
 * and an object and gets back the matching interface, which reads the widget afresh on each call
 * instead of keeping copies. The chart has no child widgets for its bars, so BarsAccessible makes
 * a BarAccessible for a bar when it is first asked for, registers it with Qt and keeps its ID.
 * Bars are known by index, and the chart's days may change under them, so a bar checks that it
 * still exists before it answers.
 */
#include "activity/window/ActivityAccessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "activity/window/Bars.h"
#include "activity/window/GoalBar.h"
#include "activity/window/StatTile.h"

namespace oskavel {

namespace {

// The cast from widget() holds because the constructor takes nothing but a StatTile. Texts other
// than name and value are left to the plain widget interface.
class StatAccessible : public QAccessibleWidget {
 public:
  explicit StatAccessible(StatTile* tile) : QAccessibleWidget(tile, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    const auto& stat = static_cast<StatTile*>(widget())->stat();
    switch (t) {
      case QAccessible::Name:
        // The number is what the tile is for: "1,500 steps · 1.2 km", "25 min moving".
        return stat.value + QLatin1Char(' ') + stat.label;
      case QAccessible::Value:
        return stat.value;
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

class GoalAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit GoalAccessible(GoalBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast to the value interface is needed before the pointer turns into void*: with two base
    // classes that part lies at another address than the object's start, and Qt casts the void*
    // straight back.
    return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                               : QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    const auto& goal = bar()->goal();
    switch (t) {
      case QAccessible::Name:
        return GoalBar::title(goal);
      case QAccessible::Value:
        return GoalBar::detail(goal);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  // The fraction is told on the scale of 0 to 100 given by the limits below: 0.25 reads as 25.
  QVariant currentValue() const override { return bar()->goal().fraction * 100; }
  // Progress is only shown, so a request to set it does nothing.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override { return 100.0; }
  QVariant minimumValue() const override { return 0.0; }
  QVariant minimumStepSize() const override { return 1.0; }

 private:
  GoalBar* bar() const { return static_cast<GoalBar*>(widget()); }
};

// One bar: named by its day, valued by its figure. It outlives neither its chart's
// interface nor, usefully, its chart: once the chart is gone it reports invalid.
class BarAccessible : public QAccessibleInterface {
 public:
  BarAccessible(Bars* chart, size_t index) : chart_(chart), index_(index) {}

  bool isValid() const override { return live() != nullptr; }
  // A bar isn't a QObject, so Qt can't find or delete its interface through one. That is why
  // BarsAccessible registers it and keeps the ID.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    const Bars* chart = chart_.data();
    // windowHandle() is null until the top-level widget has a native window.
    return chart && chart->window() ? chart->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    // Asks for the chart alone, not live(): a bar whose day has gone still has its parent.
    Bars* chart = chart_.data();
    return chart ? QAccessible::queryAccessibleInterface(chart) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const Bars* chart = live();
    if (!chart) {
      return {};
    }
    switch (t) {
      case QAccessible::Name:
        return chart->dayText(index_);
      case QAccessible::Value:
        return chart->valueText(index_);
      case QAccessible::Description:
        return chart->dayText(index_) + QStringLiteral(": ") + chart->valueText(index_);
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const Bars* chart = live();
    if (!chart) {
      return {};
    }
    // The column has fractional edges; the aligned rectangle is the smallest whole-pixel one that
    // covers it. Screen readers expect screen coordinates, hence the mapping.
    const QRect local = chart->columnRect(index_).toAlignedRect();
    return QRect(chart->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    const Bars* chart = live();
    if (!chart) {
      s.invalid = true;
      return s;
    }
    const auto& hover = chart->hover();
    // The chart remembers the chosen day, not its index, so the mark stays with the day when the
    // bars shift.
    const bool chosen = hover && *hover == chart->days()[index_].day;
    s.selected = chosen;
    // The chosen bar has the focus only while the chart itself has it.
    s.focused = chosen && chart->hasFocus();
    return s;
  }

 private:
  // The chart while it exists and still has this bar.
  const Bars* live() const {
    const Bars* chart = chart_.data();
    if (chart == nullptr) {
      return nullptr;
    }
    const auto& days = chart->days();
    // With 14 days left, the bar with index 20 is invalid; it works again if the chart grows back
    // to 30.
    return index_ < days.size() ? chart : nullptr;
  }

  QPointer<Bars> chart_;
  size_t index_;
};

class BarsAccessible : public QAccessibleWidget {
 public:
  explicit BarsAccessible(Bars* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
  ~BarsAccessible() override {
    // Qt deletes an interface by itself only along with its QObject. The bars have none, so they
    // are deleted here or they would outlive the chart's interface.
    for (const auto& [index, id] : ids_) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }

  int childCount() const override { return static_cast<int>(chart()->days().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) {
      return nullptr;
    }
    // The same index gives the same interface each time, so a screen reader can recognise a bar it
    // has met. Entries stay when the chart shrinks; the range check above hides them.
    auto it = ids_.find(index);
    if (it == ids_.end()) {
      auto* bar = new BarAccessible(chart(), static_cast<size_t>(index));
      it = ids_.emplace(index, QAccessible::registerAccessibleInterface(bar)).first;
    }
    return QAccessible::accessibleInterface(it->second);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Looks only through bars already handed out, as no other pointer can be a child of this
    // chart. One beyond the current days counts as no child.
    for (const auto& [index, id] : ids_) {
      if (QAccessible::accessibleInterface(id) == child) {
        return index < childCount() ? index : -1;
      }
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point comes in screen coordinates, while the chart finds its columns in its own.
    const auto index = chart()->indexAt(QPointF(chart()->mapFromGlobal(QPoint(x, y))));
    return index ? child(static_cast<int>(*index)) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const auto& hover = chart()->hover();
    // Turns the chosen day back into an index; with no day chosen the loop doesn't run.
    for (size_t i = 0; hover && i < chart()->days().size(); ++i) {
      if (chart()->days()[i].day == *hover) {
        return child(static_cast<int>(i));
      }
    }
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) {
      return chart()->caption();
    }
    return QAccessibleWidget::text(t);
  }

 private:
  Bars* chart() const { return static_cast<Bars*>(widget()); }
  // Mutable because child() is const in Qt's interface yet fills this map.
  mutable std::map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* activityFactory(const QString& className, QObject* object) {
  // The names must match the meta-object's, namespace included; the match is also what makes the
  // casts valid. Null for other classes leaves them to Qt's other factories.
  if (className == QLatin1String("oskavel::StatTile")) {
    return new StatAccessible(static_cast<StatTile*>(object));
  }
  if (className == QLatin1String("oskavel::GoalBar")) {
    return new GoalAccessible(static_cast<GoalBar*>(object));
  }
  if (className == QLatin1String("oskavel::Bars")) {
    return new BarsAccessible(static_cast<Bars*>(object));
  }
  return nullptr;
}

}  // namespace

void installActivityAccessibility() {
  // A static's initialiser runs on the first call only, even with several threads, which keeps the
  // factory from being installed twice.
  static const bool installed = [] {
    QAccessible::installFactory(activityFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace oskavel

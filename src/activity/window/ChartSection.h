#pragma once

#include <QWidget>

namespace oskavel {

class ActivityLabel;
class ActivityModel;
class Bars;
class SegmentedControl;

// The chart of recent days: its title, the steps-or-minutes and 14-or-30-days
// choices, and the bars.
class ChartSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int chartHeight = 150;
  static constexpr int metricWidth = 160;
  static constexpr int rangeWidth = 150;

  // The choices write straight into the model.
  explicit ChartSection(ActivityModel& model, QWidget* parent = nullptr);

  void refresh(const ActivityModel& model);

  ActivityLabel* title() const { return title_; }
  SegmentedControl* metricPicker() const { return metric_; }
  SegmentedControl* rangePicker() const { return range_; }
  Bars* bars() const { return bars_; }

 private:
  ActivityLabel* title_;
  SegmentedControl* metric_;
  SegmentedControl* range_;
  Bars* bars_;
};

}  // namespace oskavel

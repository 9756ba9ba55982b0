/*
 * Draws the recent days as bars, with one picker for the value and one for the number of days. A
 * choice travels one way, from the picker's onSelect into the model; refresh() then brings the
 * title, both pickers and the bars in line with what the model holds. The pickers keep no setting
 * of their own that the chart reads.
 */
#include "activity/window/ChartSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "activity/format/Fmt.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/Bars.h"
#include "base/SaturatingCast.h"
#include "ui/ActivityLabel.h"
#include "ui/FlowRow.h"
#include "ui/SegmentedControl.h"

namespace oskavel {

namespace {

// Keeps the order of allMetrics, because onSelect uses the segment's index to look the metric up
// there.
QStringList metricTitles() {
  QStringList titles;
  for (auto metric : ActivityModel::allMetrics) {
    titles << ActivityModel::rawValue(metric);
  }
  return titles;
}

}  // namespace

ChartSection::ChartSection(ActivityModel& model, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  // The choices stay at the title's end while they fit beside it, else go below it.
  auto* header = new FlowRow(8);
  title_ = new ActivityLabel(ActivityStyle::Text::headline);
  header->addWidget(title_);
  auto* choices = new QWidget;
  auto* choicesRow = new QHBoxLayout(choices);
  choicesRow->setContentsMargins(0, 0, 0, 0);
  choicesRow->setSpacing(8);
  header->addTrailing(choices);
  metric_ = new SegmentedControl(metricTitles());
  metric_->setFixedWidth(metricWidth);
  metric_->setAccessibleName(QStringLiteral("Chart shows"));
  metric_->onSelect = [&model](int index) {
    model.setMetric(ActivityModel::allMetrics.at(static_cast<size_t>(index)));
  };
  choicesRow->addWidget(metric_);
  range_ = new SegmentedControl({QStringLiteral("14 days"), QStringLiteral("30 days")});
  range_->setFixedWidth(rangeWidth);
  range_->setAccessibleName(QStringLiteral("Days shown"));
  range_->onSelect = [&model](int index) { model.setRange(index == 0 ? 14 : 30); };
  choicesRow->addWidget(range_);
  column->addLayout(header);

  bars_ = new Bars;
  bars_->setFixedHeight(chartHeight);
  column->addWidget(bars_);
}

void ChartSection::refresh(const ActivityModel& model) {
  const QString title =
      QStringLiteral("Last ") + QString::number(model.range()) + QStringLiteral(" days");
  title_->showText(title);
  const bool minutes = model.metric() == ActivityModel::Metric::minutes;
  // Minutes has to be the second entry of allMetrics for this index to match the segment that
  // selects it.
  metric_->setCurrentIndex(minutes ? 1 : 0);
  // A range other than 30 shows as the first segment.
  range_->setCurrentIndex(model.range() == 30 ? 1 : 0);

  std::function<QString(double)> label;
  if (minutes) {
    // The bars' values are in minutes but the formatter is given seconds, so 12.5 is passed on as
    // 750.
    label = [](double v) { return Fmt::minutes(v * 60); };
  } else {
    // A plain cast of a double outside the range of int64_t is undefined in C++, hence
    // saturatingCast.
    label = [](double v) { return Fmt::integer(saturatingCast<int64_t>(v)); };
  }
  // The getter refers to the model and is usable only as long as the model lives.
  bars_->setDays(
      model.shown(), [&model](const ChairDay& day) { return model.value(day); },
      minutes ? ActivityStyle::Tone::accent : ActivityStyle::Tone::cool, std::move(label));
  bars_->setAccessibleName(ActivityModel::rawValue(model.metric()) + QStringLiteral(", ") +
                           title.toLower());
}

}  // namespace oskavel

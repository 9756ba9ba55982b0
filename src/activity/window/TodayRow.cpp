/*
 * Builds a title, four tiles and a goal bar in one column and fills them from the activity model.
 * refresh() reads the day once and passes it through stats(), which is static and touches no
 * widget, then hands each result to the tile of the same index. The constructor creates all the
 * children, so refresh() can rely on them.
 */
#include "activity/window/TodayRow.h"

#include <QVBoxLayout>

#include "activity/DailyGoal.h"
#include "activity/format/Fmt.h"
#include "activity/window/ActivityModel.h"
#include "activity/window/GoalBar.h"
#include "activity/window/TileGrid.h"
#include "ui/ActivityLabel.h"

namespace oskavel {

using Tone = ActivityStyle::Tone;

TodayRow::TodayRow(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  title_ = new ActivityLabel(ActivityStyle::Text::title, Tone::primary, this);
  title_->setText(QStringLiteral("Today"));
  column->addWidget(title_);

  tileGrid_ = new TileGrid(tileSpacing);
  // The grid places tiles in the order they are added, so this order must match the indexes that
  // stats() fills.
  for (auto& tile : tiles_) {
    tile = new StatTile(this);
    tileGrid_->addTile(tile);
  }
  column->addLayout(tileGrid_);

  goal_ = new GoalBar(this);
  goal_->setAccessibleName(QStringLiteral("Daily goal"));
  column->addWidget(goal_);
}

std::array<StatTile::Stat, 4> TodayRow::stats(const ChairDay& d, int streak) {
  std::array<StatTile::Stat, 4> stats;
  // A day without a full step shows an invitation instead of a zero. The distance joins the
  // caption only from one metre on.
  if (d.steps >= 1) {
    // The distance's number and unit stay on one line when the caption wraps.
    QString distance = Fmt::distance(d.meters);
    distance.replace(QLatin1Char(' '), QChar(0x00A0));
    stats[0] = {
        Fmt::integer(d.steps),
        d.meters >= 1 ? QStringLiteral("steps \u00B7 ") + distance : QStringLiteral("steps"),
        Tone::cool};
  } else {
    stats[0] = {QStringLiteral("Ready"), QStringLiteral("steps count as you move"), Tone::cool};
  }
  if (d.moving > 0) {
    stats[1] = {Fmt::minutes(d.moving), QStringLiteral("moving"), Tone::accent};
  } else {
    // The cast drops any fraction of a minute in the goal.
    stats[1] = {QString::number(static_cast<int>(DailyGoal::goalMinutes)) + QStringLiteral(" min"),
                QStringLiteral("to today's goal"), Tone::accent};
  }
  if (d.game > 0) {
    stats[2] = {Fmt::minutes(d.game), QStringLiteral("playing"), Tone::secondary};
  } else {
    stats[2] = {QStringLiteral("Play"), QStringLiteral("an Oskavel game"), Tone::secondary};
  }
  if (streak >= 1) {
    stats[3] = {QString::number(streak),
                streak == 1 ? QStringLiteral("day streak") : QStringLiteral("days streak"),
                Tone::secondary};
  } else {
    stats[3] = {QStringLiteral("Day 1"), QStringLiteral("start a streak today"), Tone::secondary};
  }
  return stats;
}

void TodayRow::refresh(const ActivityModel& model) {
  const ChairDay today = model.today();
  const auto all = stats(today, model.streak());
  // setStat() returns early when nothing changed, so repeated refreshes cause no needless layout
  // or repaint.
  for (size_t i = 0; i < tiles_.size(); ++i) {
    tiles_[i]->setStat(all[i]);
  }
  goal_->setGoal(DailyGoal(today.moving));
}

}  // namespace oskavel

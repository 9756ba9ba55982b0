#pragma once

#include <QWidget>
#include <array>

#include "activity/ChairDay.h"
#include "activity/window/StatTile.h"

namespace oskavel {

class ActivityLabel;
class ActivityModel;
class GoalBar;
class TileGrid;

// Today's figures: steps, moving, games and the streak as four tiles (on one line, or
// two of two where the window is narrow), and the daily goal below them.
class TodayRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int tileSpacing = 12;

  explicit TodayRow(QWidget* parent = nullptr);

  void refresh(const ActivityModel& model);

  // The four tiles for a day and a streak, in order: steps, moving, games, streak.
  static std::array<StatTile::Stat, 4> stats(const ChairDay& today, int streak);

  const std::array<StatTile*, 4>& tiles() const { return tiles_; }
  GoalBar* goalBar() const { return goal_; }
  TileGrid* tileGrid() const { return tileGrid_; }

 private:
  ActivityLabel* title_;
  TileGrid* tileGrid_;
  std::array<StatTile*, 4> tiles_{};
  GoalBar* goal_;
};

}  // namespace oskavel

#pragma once

#include <QString>
#include <QWidget>

#include "activity/DailyGoal.h"

class QVariantAnimation;

namespace oskavel {

// The day's goal: its title and what is left to do over a progress bar, on the same
// faint box as the tiles. A change of progress eases out over 0.4 s while shown.
class GoalBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int padding = 12;
  static constexpr int rowGap = 6;
  static constexpr int barHeight = 10;
  static constexpr double minimumFill = 8;
  static constexpr int animationMs = 400;

  explicit GoalBar(QWidget* parent = nullptr);

  void setGoal(const DailyGoal& goal);
  const DailyGoal& goal() const { return goal_; }

  // "Daily goal: 30 min moving", "Goal reached! Next 30 min", "Goal reached 2×! Next 30 min".
  static QString title(const DailyGoal& goal);
  // "15 min to go" once the bar is past 60 %, else the per cent filled: "20%".
  static QString detail(const DailyGoal& goal);

  // Where the bar and its filled part are now (the fill follows the animation).
  QRectF barRect() const;
  QRectF fillRect() const;
  bool isAnimating() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int textHeight() const;

  DailyGoal goal_{0};
  bool hasGoal_ = false;
  double shownFraction_ = DailyGoal::headStart;
  QVariantAnimation* animation_ = nullptr;
};

}  // namespace oskavel

#pragma once

#include <QWidget>
#include <vector>

#include "activity/ChairSession.h"
#include "ui/RowList.h"

namespace oskavel {

class ActivityLabel;
class ActivityModel;

// One listed session: when, how long moving, and its steps, over a divider.
class SessionRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int rangeWidth = 190;

  explicit SessionRow(QWidget* parent = nullptr);
  void setSession(const ChairSession& session);

  // "12 steps", "1 step", or nothing without steps.
  static QString stepsText(int64_t steps);

  ActivityLabel* range() const { return range_; }
  ActivityLabel* moving() const { return moving_; }
  ActivityLabel* steps() const { return steps_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ActivityLabel* range_;
  ActivityLabel* moving_;
  ActivityLabel* steps_;
};

// The recent sessions, oldest of them first, or a line that says where they appear.
class SessionsList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 8;

  explicit SessionsList(QWidget* parent = nullptr);
  void refresh(const ActivityModel& model);

  ActivityLabel* emptyText() const { return empty_; }
  // The rows in use, in order.
  std::vector<SessionRow*> rows() const;

 private:
  ActivityLabel* empty_;
  RowList<SessionRow> rows_;
};

}  // namespace oskavel

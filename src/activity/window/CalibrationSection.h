#pragma once

#include <QWidget>

class QPushButton;

namespace oskavel {

class ActivityLabel;
class ActivityModel;

// The step calibration: what it does, then either the running one-minute walk with
// its countdown and travel, or the button to start one and the last result.
class CalibrationSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 8;

  explicit CalibrationSection(ActivityModel& model, QWidget* parent = nullptr);

  void refresh(const ActivityModel& model);

  static QString explanation();

  QWidget* runningRow() const { return running_; }
  ActivityLabel* countdown() const { return countdown_; }
  ActivityLabel* travel() const { return travel_; }
  QPushButton* cancelButton() const { return cancel_; }
  QWidget* idleRow() const { return idle_; }
  QPushButton* startButton() const { return start_; }
  ActivityLabel* connectHint() const { return connectHint_; }
  ActivityLabel* result() const { return result_; }

 Q_SIGNALS:
  // The keyboard moved to what a press opened or closed; the view is to show it.
  void revealRequested(QWidget* part);

 private:
  QWidget* running_;
  ActivityLabel* countdown_;
  ActivityLabel* travel_;
  QPushButton* cancel_;
  QWidget* idle_;
  QPushButton* start_;
  ActivityLabel* connectHint_;
  ActivityLabel* result_;
};

}  // namespace oskavel

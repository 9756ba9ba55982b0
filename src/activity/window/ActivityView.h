#pragma once

#include <QPointer>
#include <QScrollArea>

namespace oskavel {

class ActivityModel;
class CalibrationSection;
class ChartSection;
class PhonesSection;
class SessionsList;
class TodayRow;

// The Activity window's content, top to bottom: today against the goal, the chart of
// recent days, the place of the account's friends section, the step calibration, the
// recent sessions and the paired phones. It scrolls vertically, never sideways (its
// rows wrap), keeps its column to a readable width in a wide window, redraws from the
// model on every change and acts only through the model.
class ActivityView : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int padding = 24;
  static constexpr int sectionSpacing = 22;
  static constexpr int minimumWidth = 480;
  static constexpr int minimumHeight = 520;
  // The widest the column grows between its paddings; a wider window centres it.
  static constexpr int maximumContentWidth = 680;

  explicit ActivityView(ActivityModel& model, QWidget* parent = nullptr);

  // Redraws every section from the model (also run on each change it notifies).
  void refresh();
  // Tab moves through the controls in reading order, rows added later included.
  void orderTabs();
  // Scrolls so that the part shows whole, once the layouts have placed it.
  void reveal(QWidget* part);

  QWidget* content() const { return content_; }
  TodayRow* todayRow() const { return today_; }
  ChartSection* chart() const { return chart_; }
  // Where the account's friends section goes; empty (and so hidden) until then.
  QWidget* friendsPlace() const { return friends_; }
  // Puts the section in its place and shows it.
  void placeFriends(QWidget* section);
  CalibrationSection* calibration() const { return calibration_; }
  SessionsList* sessionsList() const { return sessions_; }
  PhonesSection* phones() const { return phones_; }

 protected:
  bool viewportEvent(QEvent* event) override;

 private:
  void revealLater(QWidget* part);
  void fitColumn();

  ActivityModel& model_;
  QWidget* content_;
  TodayRow* today_;
  ChartSection* chart_;
  QWidget* friends_;
  CalibrationSection* calibration_;
  SessionsList* sessions_;
  PhonesSection* phones_;
  QPointer<QWidget> pendingReveal_;
};

}  // namespace oskavel

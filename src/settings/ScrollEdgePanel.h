#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "settings/EdgePadModel.h"
#include "settings/EdgeValues.h"
#include "settings/LivePreview.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace oskavel {

class EdgeMeter;
class EdgePad;
class SegmentedControl;

// The Settings window: a tool bar of tabs over their pages, and the first tab,
// "Scroll", on which leaning and turning are tuned on the edge pad and the rotate
// meter, with the sideways mode, the scroll speed and direction and three buttons.
// While shown it polls the engine's axes 60 times a second, smooths them and shows
// the live pose and the range reached.
//
// The window changes nothing outside its own views: every user change leaves
// through a callback, and its owner stores it and answers through the setters
// (sideSki, skiReversed, wasd, stopGap). Main thread only.
class ScrollEdgePanel final : public QWidget {
 public:
  // Seconds on a steady clock; tests give their own.
  using Clock = std::function<double()>;

  ScrollEdgePanel(const EdgeValues& values, const EdgeValues& defaults, double speed, bool reverse,
                  Clock clock = {});
  ~ScrollEdgePanel() override;

  // Callbacks, all on the main thread; the owner sets them right after creation.
  std::function<void(const EdgeValues&)> onChange;  // all ten after any change
  std::function<void(double)> onSpeedChange;
  std::function<void()> onRecenter;
  std::function<void(bool)> onReverseChange;
  std::function<void(double forward, double back, double right, double left)> onStopChange;
  std::function<void(bool sideSki, bool skiReversed)> onSideChange;
  std::function<AxisValues()> readAxes;  // the engine's move axes, every live pass

  // Tabs. A page is laid out and sized to its own content: the window takes the size
  // of the selected page. `iconName` is a freedesktop icon name (TabIcons draws one
  // where the theme has none); the tab's tool button reads as its title. `refresh`
  // (optional) copies current state into the page; refreshTabs runs every tab's.
  void addTab(const QString& title, const QString& iconName, QWidget* page,
              std::function<void()> refresh = {});
  // The first tab with that title; nothing when none has it.
  void selectTab(const QString& title);
  // Lays the page out again and takes its new size (after its content changed).
  void resizeTab(const QString& title);
  void refreshTabs();
  QStringList tabTitles() const;
  QString selectedTab() const;

  // Shows the window with the pad's ranges fitted again and starts the live view.
  void showWindow();
  bool livePreviewRunning() const { return timer_ != nullptr; }
  // One pass of the live view (the timer's; tests call it with their clock).
  void livePass();

  // The owner's answers.
  void setSideSki(bool on);
  void setSkiReversed(bool on);
  void setWasd(bool on);
  void setStopGap(std::optional<PadSides> gaps);
  bool sideSki() const { return sideSki_; }
  bool skiReversed() const { return skiReversed_; }
  bool wasd() const { return wasd_; }
  std::optional<PadSides> stopGap() const;

  // The controls' actions.
  void sidePicked(int segment);
  void speedPicked(int segment);
  void reverseToggled(bool on);
  void resetDefaults();
  void clearRange();
  void recenter();

  // State and parts, for the owner and tests.
  const EdgeValues& values() const { return values_; }
  double speed() const { return speed_; }
  bool reverse() const { return reverse_; }
  const LivePreview& livePreview() const { return live_; }
  EdgePad& scrollPad() { return *scrollPad_; }
  EdgeMeter& yawMeter() { return *yawMeter_; }
  QLabel& scrollHeader() { return *scrollHeader_; }
  QLabel& yawLive() { return *yawLive_; }
  SegmentedControl& sideControl() { return *sideControl_; }
  SegmentedControl& speedControl() { return *speedControl_; }
  QCheckBox& reverseBox() { return *reverseBox_; }
  QToolBar& toolBar() { return *toolBar_; }

  static const char* const settingsTitle;  // "Oskavel Settings"

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Tab {
    QString title;
    QString iconName;
    QAction* action = nullptr;
    QWidget* page = nullptr;
    QSize preferred;
    std::function<void()> refresh;
  };

  QWidget* buildScrollTab();
  void wireViews();
  void syncViews();
  void showHeader();
  void applyLook();
  void showTab(Tab& tab);
  void stepTab(int by);
  Tab* findTab(const QString& title);
  static QSize fittingSize(QWidget* page);

  EdgeValues values_;
  const EdgeValues defaultValues_;
  double speed_;
  bool reverse_;
  bool wasd_ = false;
  bool sideSki_ = false;
  bool skiReversed_ = false;
  Clock clock_;
  LivePreview live_;
  bool centred_ = false;

  QToolBar* toolBar_ = nullptr;
  QActionGroup* tabActions_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<Tab> tabs_;
  QTimer* timer_ = nullptr;

  EdgePad* scrollPad_ = nullptr;
  EdgeMeter* yawMeter_ = nullptr;
  QLabel* scrollHeader_ = nullptr;
  QString headerText_;
  QLabel* yawLive_ = nullptr;
  SegmentedControl* sideControl_ = nullptr;
  SegmentedControl* speedControl_ = nullptr;
  QCheckBox* reverseBox_ = nullptr;
};

}  // namespace oskavel

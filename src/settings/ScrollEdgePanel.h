#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "engine/core/Engine.h"
#include "settings/EdgePadModel.h"
#include "settings/EdgeValues.h"
#include "settings/FramePace.h"
#include "settings/LivePreview.h"

class QCheckBox;
class QLabel;
class QTimer;

namespace oskavel {

class EdgeMeter;
class EdgePad;
class SegmentedControl;

// The Settings window's first tab, "Scroll", on which leaning and turning are tuned
// on the edge pad and the rotate meter, with the sideways mode, the scroll speed and
// direction and three buttons. While it is shown it polls the engine's axes 60 times
// a second, smooths them and shows the live pose and the range reached, redrawing
// only what moved. Once the picture has stood still for a while it stops polling and
// asks to be told when the axes move (watchAxes); without a way to ask it polls on.
//
// The panel changes nothing outside its own views: every user change leaves through
// a callback, and its owner stores it and answers through the setters (sideSki,
// skiReversed, wasd, stopGap). Main thread only.
class ScrollEdgePanel final : public QWidget {
 public:
  // Seconds on a steady clock; tests give their own.
  using Clock = std::function<double()>;

  ScrollEdgePanel(const EdgeValues& values, const EdgeValues& defaults, double speed, bool reverse,
                  Clock clock = {}, QWidget* parent = nullptr);
  ~ScrollEdgePanel() override;

  // Callbacks, all on the main thread; the owner sets them right after creation.
  std::function<void(const EdgeValues&)> onChange;  // all ten after any change
  std::function<void(double)> onSpeedChange;
  std::function<void()> onRecenter;
  std::function<void(bool)> onReverseChange;
  std::function<void(double forward, double back, double right, double left)> onStopChange;
  std::function<void(bool sideSki, bool skiReversed)> onSideChange;
  std::function<AxisValues()> readAxes;  // the engine's move axes, every live pass

  // What the live view waits for once its picture stands still: the axes it shows
  // leaving `from` (the smoothed pose shown) by more than `tolerance` (about a device
  // pixel's worth), or one of them coming or going.
  struct AxesWatch {
    AxisValues from;
    AxisValues tolerance;
  };
  static bool movedAway(const AxesWatch& watch, const AxisValues& now);
  // Asks the owner to call axesMoved() (on the main thread, once) when the engine's
  // axes leave the watch; none: asks no longer.
  std::function<void(std::optional<AxesWatch>)> watchAxes;
  void axesMoved();

  // The live view, while the window is shown: started with the pad's ranges fitted
  // again (a running one goes on), and stopped. It runs only while the tab is the
  // one shown and the window is not minimised (followLiveView, which the window
  // calls when that changes).
  void startLiveView();
  void stopLiveView();
  void followLiveView();
  bool livePreviewRunning() const { return timer_ != nullptr; }
  // The picture stands still and the view waits to be told of a move.
  bool liveViewWaitsForTheAxes() const { return waitingForAxes_; }
  // One pass of the live view (the timer's; tests call it with their clock).
  void livePass();
  // Passes in a row that changed nothing on screen before the view waits.
  static constexpr int stillPassesBeforeWaiting = 30;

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

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startTimer();
  void stopTimer();
  void waitForTheAxes(const AxisValues& read);
  void stopWaiting();
  void buildRows();
  void wireViews();
  void syncViews();
  void showHeader();
  void applyLook();

  EdgeValues values_;
  const EdgeValues defaultValues_;
  double speed_;
  bool reverse_;
  bool wasd_ = false;
  bool sideSki_ = false;
  bool skiReversed_ = false;
  Clock clock_;
  LivePreview live_;
  QTimer* timer_ = nullptr;  // the live view's, 60 times a second
  FramePace pace_{60};
  bool liveOn_ = false;  // from startLiveView to stopLiveView
  bool waitingForAxes_ = false;
  int stillPasses_ = 0;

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

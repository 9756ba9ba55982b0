#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "engine/core/Engine.h"
#include "settings/EdgePadModel.h"
#include "settings/EdgeValues.h"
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
// direction and three buttons. While its window is shown it polls the engine's axes
// 60 times a second, smooths them and shows the live pose and the range reached.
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

  // The live view, while the window is shown: started with the pad's ranges fitted
  // again (a running one goes on), and stopped.
  void startLiveView();
  void stopLiveView();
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

 protected:
  void changeEvent(QEvent* event) override;

 private:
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

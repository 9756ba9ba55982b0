#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "settings/EdgeMeterModel.h"
#include "settings/HandleAccessible.h"

namespace oskavel {

// The rotate meter of the Scroll tab: a track with a blue zone beyond each rotate
// edge, a handle and label on each edge, the range reached and a dot for the live
// knee rotation. Dragging near an edge, or the arrow keys on a focused edge, move it
// and report both edges. Draws in y-up coordinates (EdgeMeterModel), flipped once.
class EdgeMeter final : public QWidget, public HandleView {
 public:
  explicit EdgeMeter(QWidget* parent = nullptr);

  // Each setter of a shown value redraws; range and scale do not.
  void setValue(std::optional<double> value);
  // The live value and the range seen, redrawn only where they move the picture by a
  // device pixel or change the dot's colour; true when it is redrawn.
  bool showLive(std::optional<double> value, std::optional<double> seenMin,
                std::optional<double> seenMax);
  // Degrees of the track per device pixel: what moves the live dot by one.
  double degreesPerPixel() const;
  void setEdgePos(double degrees);
  void setEdgeNeg(double degrees);
  void setSeenMin(std::optional<double> degrees);
  void setSeenMax(std::optional<double> degrees);
  void setRange(double degrees) { model_.range = degrees; }
  void setDisplayScale(double scale) { model_.displayScale = scale; }
  // Called with (edgePos, edgeNeg) after every drag or keyboard step.
  void setOnEdgesChanged(std::function<void(double, double)> callback);

  const EdgeMeterModel& model() const { return model_; }
  std::optional<EdgeMeterModel::Side> focusedSide() const { return focused_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // HandleView
  QString focusedHandleName() const override;
  double focusedHandleValue() const override;
  double focusedHandleMaximum() const override;
  void setFocusedHandleValue(double shownDegrees) override;
  QString valueSummary() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // What the live part of the picture is made of, in device pixels.
  struct LiveKey {
    std::optional<long> dot;
    bool green = false;
    std::optional<long> seenMin, seenMax;
    bool operator==(const LiveKey&) const = default;
  };

  ViewRect bounds() const;
  void updateCursor(QPointF position);
  LiveKey liveKey() const;

  EdgeMeterModel model_;
  std::function<void(double, double)> onEdgesChanged_;
  std::optional<EdgeMeterModel::Side> focused_;
  LiveKey liveShown_;
};

}  // namespace oskavel

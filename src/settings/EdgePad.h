#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "settings/EdgePadModel.h"
#include "settings/HandleAccessible.h"
#include "settings/HeatMap.h"

namespace oskavel {

// The scroll pad of the Scroll tab: lean (up, forward) against seat turn (right) in
// the engine's degrees, with the heat map of scroll speeds, the edge and ramp
// curves, the WASD stop box or the range reached, the handles, the trail of recent
// poses and the live pose. The model (EdgePadModel) computes in y-up coordinates;
// this widget flips once when it paints and once when it reads the pointer, keeps
// the heat map cached, and lets the keyboard move a focused handle.
class EdgePad final : public QWidget, public HandleView {
 public:
  explicit EdgePad(QWidget* parent = nullptr);

  // The owner writes the values, the mode, the stops and the live pose through the
  // model and then calls update(); reports come through the model's callbacks.
  EdgePadModel& model() { return model_; }
  const EdgePadModel& model() const { return model_; }

  // The heat map for the current values, size, scale and appearance; rebuilt only
  // when one of them changed. Null when no image could be made.
  const QImage& heatMap(double devicePixelRatio);
  int heatMapBuilds() const { return heatMapBuilds_; }
  std::optional<EdgePadModel::Side> focusedSide() const { return focused_; }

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
  ViewRect bounds() const;
  void updateCursor(QPointF position);
  void changed();

  EdgePadModel model_;
  std::optional<HeatMapKey> heatKey_;
  QImage heatImage_;
  int heatMapBuilds_ = 0;
  std::optional<EdgePadModel::Side> focused_;
};

}  // namespace oskavel

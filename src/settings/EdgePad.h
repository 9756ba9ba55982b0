#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "settings/EdgePadModel.h"
#include "settings/EdgePadPainter.h"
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

  // The live pose (which joins the trail) and the ranges seen, redrawn only where
  // they change the picture by a device pixel, a shade of the dot or a character of
  // the readout; true when it is redrawn.
  bool showLive(std::optional<PadDegrees> pose, std::optional<SeenRange> seenX,
                std::optional<SeenRange> seenY);
  // Degrees of seat turn (x) and lean (y) per device pixel: what moves the live dot
  // by one.
  PadDegrees degreesPerPixel() const;

  // The heat map for the current values, size and appearance, one pixel per point
  // whatever the screen's scale (it has no edges: it fades in from the edge curve and
  // is drawn scaled smoothly); rebuilt only when one of them changed. Null when no
  // image could be made.
  const QImage& heatMap();
  int heatMapBuilds() const { return heatMapBuilds_; }
  // How often the still part of the pad (all but the live pose) was drawn afresh.
  int layerBuilds() const { return layerBuilds_; }
  std::optional<EdgePadModel::Side> focusedSide() const { return focused_; }
  // Where the texts went when the pad was last drawn; none before that.
  const std::optional<EdgePadLabels>& labels() const { return labels_; }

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
  // What the still part depends on besides the heat map's key.
  struct LayerKey {
    HeatMapKey heat;
    double devicePixelRatio = 1;
    std::optional<PadSides> stopGap;
    std::optional<SeenRange> seenX;
    std::optional<SeenRange> seenY;
    std::optional<EdgePadModel::Side> dragging;
    bool wasd = false;
    double leanScale = 0;
    qint64 palette = 0;
    QString font;
    bool operator==(const LayerKey&) const = default;
  };

  // What the live part of the picture (and the range seen, drawn with the still
  // part) is made of, in device pixels.
  struct LiveKey {
    std::optional<QPoint> dot;
    long speed = 0;  // in 1/256 of full speed: the dot's size and shade
    std::string readout;
    std::vector<std::pair<QPoint, int>> trail;  // each dot's place and shade
    std::optional<SeenRange> seenX, seenY;
    bool operator==(const LiveKey&) const = default;
  };

  ViewRect bounds() const;
  HeatMapKey heatKey() const;
  LiveKey liveKey() const;
  // The range seen as it is drawn: out to the next quarter degree.
  static std::optional<SeenRange> drawnSeen(std::optional<SeenRange> seen);
  void buildLayers(double devicePixelRatio);
  // What the live part is drawn from.
  EdgePadPainter::Input liveInput();
  void updateCursor(QPointF position);
  void changed();

  EdgePadModel model_;
  std::optional<HeatMapKey> heatKey_;
  QImage heatImage_;
  int heatMapBuilds_ = 0;
  std::optional<LayerKey> layerKey_;
  QImage still_;
  std::optional<std::tuple<QSize, double, bool>> backgroundKey_;
  QImage background_;
  EdgePadPainter::TrailDots trailDots_;
  EdgePadPainter::ReadoutWidth readoutWidth_;
  std::optional<EdgePadLabels> labels_;
  int layerBuilds_ = 0;
  std::optional<EdgePadModel::Side> focused_;
  LiveKey liveShown_;
  // Where the last paint drew the live part (widget points); none before the first.
  std::optional<QRegion> liveDrawn_;
};

}  // namespace oskavel

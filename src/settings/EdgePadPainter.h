#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <array>
#include <optional>

#include "settings/EdgePadLabels.h"
#include "settings/EdgePadModel.h"
#include "ui/SettingsLook.h"

class QPainter;
class QRegion;

namespace oskavel {

// Draws the scroll pad from its model: the rounded pad with its heat map, the edge
// and ramp curves, the stop box or the range reached, the handles and labels, the
// trail and the live pose with its readout. Positions come from the model in y-up
// view coordinates and are flipped here.
//
// A frame is drawn in two parts. The still part changes only with the values, the
// ranges, the size and the look, so the pad keeps it as an image; only the live part
// is drawn on each live pass.
struct EdgePadPainter {
  // The trail's dots, drawn once per age step, colour and scale and then copied: a
  // trail of ninety dots costs ninety small copies on each live pass.
  struct TrailDots {
    static constexpr int steps = 12;
    QRgb color = 0;
    double ratio = 0;
    std::array<QImage, steps> images;
  };

  // The readout's width, measured again only when its text or font changes: shaping
  // the text is much of a live pass, which measures it to place and repaint it.
  struct ReadoutWidth {
    QString text;
    QString font;
    double width = 0;
  };

  struct Input {
    ViewRect bounds;
    SettingsLook look;
    QFont font;
    const QImage* heatMap = nullptr;  // none in WASD mode
    std::optional<EdgePadModel::Side> focused;
    QColor focusColor;
    TrailDots* trailDots = nullptr;         // made here when missing or out of date
    const QImage* background = nullptr;     // from paintBackground; none: drawn afresh
    const EdgePadLabels* labels = nullptr;  // where the texts go; none: placed afresh
    ReadoutWidth* readoutWidth = nullptr;   // none: measured each time
  };

  // The pad's rounded shape with its radial shading, on the window's colour, for a
  // view of input.bounds; it depends only on the size, the scale and the appearance.
  static void paintBackground(QPainter& painter, const Input& input);
  // The pad with its heat map, the drag highlight, the ramp outline, the stop box or
  // the range seen, the edge curve, the centre mark, the handles and their labels.
  static void paintStill(QPainter& painter, const EdgePadModel& model, const Input& input);
  // The focus ring, the trail, the live pose and its readout; where they went (as
  // liveArea measures it).
  static QRegion paintLive(QPainter& painter, const EdgePadModel& model, const Input& input);
  // Where paintLive draws, in the view's widget points (y down): what a move of the
  // live pose needs redrawn, before and after.
  static QRegion liveArea(const EdgePadModel& model, const Input& input);
};

}  // namespace oskavel

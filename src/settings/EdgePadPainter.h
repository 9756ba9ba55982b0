#pragma once

#include <QColor>
#include <QFont>
#include <optional>

#include "settings/EdgePadModel.h"
#include "settings/SettingsLook.h"

class QImage;
class QPainter;

namespace oskavel {

// Draws the scroll pad from its model: the rounded pad with its heat map, the edge
// and ramp curves, the stop box or the range reached, the handles and labels, the
// trail and the live pose with its readout. Positions come from the model in y-up
// view coordinates and are flipped here.
struct EdgePadPainter {
  struct Input {
    ViewRect bounds;
    SettingsLook look;
    QFont font;
    const QImage* heatMap = nullptr;  // none in WASD mode
    std::optional<EdgePadModel::Side> focused;
    QColor focusColor;
  };

  static void paint(QPainter& painter, const EdgePadModel& model, const Input& input);
};

}  // namespace oskavel

#pragma once

#include <QIcon>

#include "ui/Alert.h"

namespace oskavel {

// The icon an alert of each style shows: the desktop theme's ("dialog-question",
// "dialog-warning", ...) where the theme has it, else one drawn at whatever size and
// pixel ratio it is asked for, so it stays sharp on a scaled screen (Qt's built-in
// pictures are 32-pixel bitmaps).
struct AlertIcons {
  static QIcon icon(Alert::Style style);
  static QIcon drawn(Alert::Style style);
  static QString themeName(Alert::Style style);
};

}  // namespace oskavel

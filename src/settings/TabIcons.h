#pragma once

#include <QIcon>
#include <QString>

class QPalette;

namespace oskavel {

// The icons of the Settings window's tabs: the icon theme's icon of a freedesktop
// name, or, where no theme has it, a glyph drawn here in the palette's text colour.
// Glyphs exist for the names the tabs use: "transform-move" (Scroll), "zoom-in"
// (Zoom), "chair" (Oskavels), "network-wireless" (Wi-Fi), "preferences-system"
// (General); any other name gets a plain rounded square.
struct TabIcons {
  static QIcon icon(const QString& name, const QPalette& palette);
  static QIcon drawn(const QString& name, const QPalette& palette);
  // The side of the tool bar's icons, in points.
  static constexpr int size = 24;
};

}  // namespace oskavel

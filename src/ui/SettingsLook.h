#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

namespace oskavel {

// The colours and fonts the Settings window draws with, from the widget's palette,
// in the light or the dark appearance. The system colours are those of the
// platform the window was designed on; the label colours follow the palette.
struct SettingsLook {
  explicit SettingsLook(const QPalette& palette);

  bool dark = false;
  QColor label;       // the palette's text
  QColor secondary;   // label at about half strength
  QColor quaternary;  // label, faint: tracks and wells
  QColor blue;        // the accent
  QColor green;
  QColor yellow;
  QColor orange;
  QColor red;
  QColor ramp;        // acceleration handles and their label
  QColor handleFill;  // inside of edge and stop handles

  // The window's small text, a step below the base font (11 against 13 points).
  static QFont smallFont(const QFont& base);
  static QFont boldFont(const QFont& base);
  // Whether the palette is a dark one.
  static bool isDark(const QPalette& palette);
  // `color` at `alpha` times its own opacity.
  static QColor faded(QColor color, double alpha);
  // From a towards b by `fraction` (0 ... 1), channel by channel.
  static QColor blend(const QColor& a, const QColor& b, double fraction);
};

}  // namespace oskavel

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QPainter;
class QRectF;

namespace oskavel {

// The Activity window's colours and type, worked out from the widget's palette and
// font so that the light and the dark palette both read well.
struct ActivityStyle {
  // The window's two colours: moving minutes and goals; steps.
  static QColor accent() { return QColor(31, 79, 214); }
  static QColor cool() { return QColor(59, 143, 166); }

  enum class Tone { primary, secondary, accent, cool, warning };
  static QColor color(Tone tone, const QPalette& palette);
  // Secondary text: the text colour, partly see-through.
  static QColor secondary(const QPalette& palette);
  // The secondary colour at an opacity, for boxes and empty bars.
  static QColor fill(const QPalette& palette, double opacity);
  // The desktop's orange for warnings, a shade darker on a light window.
  static QColor warning(const QPalette& palette);
  static bool isDark(const QPalette& palette);

  enum class Text { title, title3, headline, body, callout, caption, caption2 };
  static QFont font(Text text, const QFont& base);
  // The large number of a tile.
  static QFont value(const QFont& base);
  // The pairing code.
  static QFont code(const QFont& base);

  // A box with rounded corners behind tiles, the goal and the pairing code.
  static void paintBox(QPainter& painter, const QRectF& rect, const QPalette& palette,
                       double opacity, double radius = 10);
};

}  // namespace oskavel

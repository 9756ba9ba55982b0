/*
 * Derives colours and fonts from the palette and base font passed in, and keeps no state. The
 * window colour's lightness decides between light and dark, and the other colours follow from that
 * and the text colour. Except for body text, which is the base font itself, fonts are scaled from
 * the base with a lower limit on size.
 */
#include "ui/ActivityStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace oskavel {

namespace {

// A font sized in pixels reports a point size of -1, so each unit has its own branch. The limits
// keep small text readable: 8 points at 0.84 would be 6.72 and becomes 7; 10 pixels would round to
// 8 and becomes 9.
QFont scaled(const QFont& base, double factor, QFont::Weight weight) {
  QFont font = base;
  if (base.pointSizeF() > 0) {
    font.setPointSizeF(std::max(7.0, base.pointSizeF() * factor));
  } else {
    font.setPixelSize(std::max(9, static_cast<int>(base.pixelSize() * factor + 0.5)));
  }
  font.setWeight(weight);
  return font;
}

}  // namespace

bool ActivityStyle::isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor ActivityStyle::secondary(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(isDark(palette) ? 0.6 : 0.58);
  return color;
}

QColor ActivityStyle::fill(const QPalette& palette, double opacity) {
  QColor color = palette.color(QPalette::WindowText);
  // An opacity of 0.1 gives an alpha of 0.06 on a light window and 0.096 on a dark one. The clamp
  // matters for large opacities: on a dark window, anything above about 1.04 would pass 1.
  color.setAlphaF(std::clamp(0.6 * opacity * (isDark(palette) ? 1.6 : 1.0), 0.0, 1.0));
  return color;
}

QColor ActivityStyle::warning(const QPalette& palette) {
  return isDark(palette) ? QColor(255, 159, 10) : QColor(201, 110, 0);
}

QColor ActivityStyle::color(Tone tone, const QPalette& palette) {
  switch (tone) {
    case Tone::secondary:
      return secondary(palette);
    case Tone::accent:
      // lighter(135) multiplies the HSV value by 1.35, so the accent stands out from a dark
      // window.
      return isDark(palette) ? accent().lighter(135) : accent();
    case Tone::cool:
      return isDark(palette) ? cool().lighter(115) : cool();
    case Tone::warning:
      return warning(palette);
    case Tone::primary:
      break;
  }
  return palette.color(QPalette::WindowText);
}

QFont ActivityStyle::font(Text text, const QFont& base) {
  switch (text) {
    case Text::title:
      return scaled(base, 1.55, QFont::Bold);
    case Text::title3:
      return scaled(base, 1.3, QFont::Bold);
    case Text::headline:
      return scaled(base, 1.1, QFont::Bold);
    case Text::callout:
      return scaled(base, 0.95, QFont::Normal);
    case Text::caption:
      return scaled(base, 0.88, QFont::Normal);
    case Text::caption2:
      return scaled(base, 0.84, QFont::Normal);
    case Text::body:
      break;
  }
  return base;
}

QFont ActivityStyle::value(const QFont& base) {
  return scaled(base, 2.1, QFont::DemiBold);
}

QFont ActivityStyle::code(const QFont& base) {
  QFont font = scaled(base, 3.2, QFont::DemiBold);
  // Set after scaling, so the size and weight stay. The style hint guides the font matching if the
  // named family is not found.
  font.setFamilies({QStringLiteral("monospace")});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

void ActivityStyle::paintBox(QPainter& painter, const QRectF& rect, const QPalette& palette,
                             double opacity, double radius) {
  // The caller's pen, brush and render hints come back with restore, so a box can be painted in
  // the middle of other drawing.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill(palette, opacity));
  painter.drawRoundedRect(rect, radius, radius);
  painter.restore();
}

}  // namespace oskavel

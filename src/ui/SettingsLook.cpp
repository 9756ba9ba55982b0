/*
 * Derives the drawing colours for one palette and supplies the font and colour helpers that go
 * with them. The dark flag is settled before the constructor's body runs, because the fade
 * strengths and fixed colour pairs are chosen by it.
 */
#include "ui/SettingsLook.h"

#include <QPalette>
#include <algorithm>

namespace oskavel {

SettingsLook::SettingsLook(const QPalette& palette) : dark(isDark(palette)) {
  label = palette.color(QPalette::Active, QPalette::WindowText);
  secondary = faded(label, dark ? 0.55 : 0.5);
  quaternary = faded(label, dark ? 0.16 : 0.1);
  blue = dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
  green = dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
  yellow = dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
  orange = dark ? QColor(255, 159, 10) : QColor(255, 149, 0);
  red = dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
  ramp = dark ? QColor::fromRgbF(0.67f, 0.43f, 1.0f) : QColor::fromRgbF(0.43f, 0.31f, 0.9f);
  handleFill = dark ? QColor::fromRgbF(0.12f, 0.12f, 0.12f) : QColor(Qt::white);
}

QFont SettingsLook::smallFont(const QFont& base) {
  QFont font = base;
  // A font sized in pixels reports a point size of -1, so the unit it was set in is the one
  // scaled. A 13 point base gives 11; the floors of 7 points and 9 pixels keep tiny bases
  // readable.
  if (base.pointSizeF() > 0) {
    font.setPointSizeF(std::max(7.0, base.pointSizeF() * 11 / 13));
  } else {
    font.setPixelSize(std::max(9, base.pixelSize() * 11 / 13));
  }
  return font;
}

QFont SettingsLook::boldFont(const QFont& base) {
  QFont font = base;
  font.setBold(true);
  return font;
}

bool SettingsLook::isDark(const QPalette& palette) {
  return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QColor SettingsLook::faded(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
  return color;
}

QColor SettingsLook::blend(const QColor& a, const QColor& b, double fraction) {
  // Fractions outside 0 to 1 give one of the two end colours instead of channels out of range.
  const double f = std::clamp(fraction, 0.0, 1.0);
  auto mix = [f](float x, float y) { return static_cast<float>(x + (y - x) * f); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                          mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

}  // namespace oskavel

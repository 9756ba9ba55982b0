#include "app/MarkInk.h"

#include <algorithm>
#include <cmath>

namespace oskavel {

// Breeze's text colours, which most desktop themes come close to.
const QColor MarkInk::darkInk(0x23, 0x26, 0x29);
const QColor MarkInk::lightInk(0xfc, 0xfc, 0xfc);

namespace {

// Text on panels is read at a glance: the palette's own colour is kept only where it
// stands out as clearly as large text must (WCAG AA).
constexpr double enoughContrast = 3;

double luminance(QColor c) {
  auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double MarkInk::contrast(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MarkInk::moreContrasting(QColor background, QColor a, QColor b) {
  return contrast(background, a) >= contrast(background, b) ? a : b;
}

MarkInk MarkInk::on(std::optional<QColor> background, QColor paletteText) {
  paletteText.setAlpha(255);
  if (!background) {
    return {paletteText, moreContrasting(paletteText, darkInk, lightInk)};
  }
  background->setAlpha(255);
  if (contrast(*background, paletteText) >= enoughContrast) {
    return {paletteText, std::nullopt};
  }
  return {moreContrasting(*background, darkInk, lightInk), std::nullopt};
}

}  // namespace oskavel

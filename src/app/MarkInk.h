#pragma once

#include <QColor>
#include <optional>

namespace oskavel {

// How the mark is inked so that it stands out from what lies behind it.
struct MarkInk {
  QColor ink = Qt::black;
  // Drawn round the strokes where nothing is known of the background, so the mark
  // shows on light and dark panels alike.
  std::optional<QColor> outline;
  bool operator==(const MarkInk&) const = default;

  // The dimmed mark (chair away, Off, stood up) keeps this much of its ink.
  static constexpr double disabledOpacity = 0.5;
  // The outline's width on each side of a stroke, in points.
  static constexpr double outlinePoints = 0.75;
  static const QColor darkInk;
  static const QColor lightInk;

  // The ink for a background: the palette's text colour where it stands out from it,
  // else the dark or the light ink, whichever contrasts more. Without a background,
  // the palette's text colour outlined in the ink opposite to it.
  static MarkInk on(std::optional<QColor> background, QColor paletteText);
  // The contrast ratio of two opaque colours (1 to 21), as WCAG measures it.
  static double contrast(QColor a, QColor b);
  // The ink of `a` and `b` that contrasts more with `background`.
  static QColor moreContrasting(QColor background, QColor a, QColor b);
};

}  // namespace oskavel

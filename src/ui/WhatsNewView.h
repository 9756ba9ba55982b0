#pragma once

class QString;
class QWidget;

namespace oskavel {

// The width of the release notes' view at the desktop's usual font size.
inline constexpr int whatsNewWidth = 340;

// The release notes under the title "What's new in this version", `width` points wide
// (340 unless a larger font needs more), scrolling past 180 points of text: the view
// an alert shows for its news. Laid out, not placed, so a larger font makes it taller
// instead of overlapping what is around it.
QWidget* whatsNewView(const QString& text, int width = whatsNewWidth);

}  // namespace oskavel

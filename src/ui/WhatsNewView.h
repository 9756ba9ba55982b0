#pragma once

class QString;
class QWidget;

namespace oskavel {

// The release notes under the title "What's new in this version", 340 points wide,
// scrolling past 180 points of text: the view an alert shows for its news.
QWidget* whatsNewView(const QString& text);

}  // namespace oskavel

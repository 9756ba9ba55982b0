#pragma once

#include <QString>
#include <QStringList>

namespace oskavel {

// A modal alert: a message, an informative text under it and its buttons, the first
// of which answers the action.
struct Alert {
  enum class Style { informational, warning, critical };

  QString messageText;
  QString informativeText;
  QStringList buttons;  // empty: one "OK" button
  Style style = Style::informational;
  // Release notes shown under "What's new in this version"; none when empty.
  QString news = {};

  // Responses, by button position.
  static constexpr int firstButton = 1000;
  static constexpr int secondButton = 1001;
  static constexpr int thirdButton = 1002;
};

}  // namespace oskavel

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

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
  // A view under the informative text that takes the user's input (a name field, a
  // text area). It stays the caller's: the alert shows it and hands it back, without
  // a parent, when it ends, so the caller reads it then. `focus`, a view inside it,
  // starts with the keyboard focus.
  QWidget* accessory = nullptr;
  QWidget* focus = nullptr;

  // Responses, by button position.
  static constexpr int firstButton = 1000;
  static constexpr int secondButton = 1001;
  static constexpr int thirdButton = 1002;
};

}  // namespace oskavel

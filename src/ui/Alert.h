#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace oskavel {

// A modal alert: a message, an informative text under it and its buttons, the first
// of which answers the action.
struct Alert {
  // What the alert says, which picks its icon: news, a question before an action, a
  // warning (before something that cannot be undone, or of a problem to mend), a
  // failure.
  enum class Style { informational, question, warning, critical };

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
  // The cancel-like choice, by position: what Escape, the window's close button and
  // the end of the application answer. Below 0: the second button when there are
  // several (the first answers the action, the second is "Cancel"), else the only one.
  int cancelButton = -1;
  // The first button does what cannot be undone (forgets, deletes): Return answers the
  // cancel-like choice instead, so only a deliberate press does it.
  bool destructive = false;

  // Responses, by button position.
  static constexpr int firstButton = 1000;
  static constexpr int secondButton = 1001;
  static constexpr int thirdButton = 1002;

  // The titles shown, "OK" alone when none are given.
  QStringList titles() const {
    return buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons;
  }
  // Positions of the cancel-like button and of the one Return answers.
  int escapeIndex() const {
    const int count = static_cast<int>(titles().size());
    if (cancelButton >= 0 && cancelButton < count) {
      return cancelButton;
    }
    return count > 1 ? 1 : 0;
  }
  int defaultIndex() const { return destructive ? escapeIndex() : 0; }
  // The response of the cancel-like choice.
  int escapeResponse() const { return firstButton + escapeIndex(); }
};

}  // namespace oskavel

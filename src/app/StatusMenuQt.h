#pragma once

#include <QString>
#include <vector>

#include "app/StatusMenu.h"

class QAction;
class QActionGroup;
class QFontMetrics;
class QMenu;

namespace oskavel {

// Puts the status menu's items into a QMenu, and keeps an open one current.
//
// The menu stays compact, as a desktop's tray menus are: no line is wider than
// `textWidth`. A longer line that only informs (a status, a server's message, why
// saving fails) is wrapped onto the lines under it, at most `wrappedLines` of them;
// whatever is cut then, and any too long item one can choose, is elided, its whole
// text in its tooltip. The four modes are one exclusive group: radio items.
struct StatusMenuQt {
  static constexpr int wrappedLines = 3;

  // Empties the menu and appends the items.
  static void fill(QMenu& menu, const std::vector<MenuItem>& items);
  // An open menu: patched item by item when the separators stay at the same places
  // (so the highlighted line stays where it is), otherwise emptied and refilled.
  // True when it was patched.
  static bool update(QMenu& menu, const std::vector<MenuItem>& items);
  // What a menu shows, as items: a wrapped line gives one item per line.
  static std::vector<MenuItem> read(const QMenu& menu);

  // The widest a line of the menu's text may be in its font.
  static int textWidth(const QFontMetrics& metrics);
  // The items as the menu shows them in that font (long lines wrapped or elided).
  static std::vector<MenuItem> shown(const std::vector<MenuItem>& items,
                                     const QFontMetrics& metrics);
  // The exclusive group of the mode items; none before the menu is first filled.
  static QActionGroup* modeGroup(const QMenu& menu);

  static MenuAction actionOf(const QAction& action);
  static std::string representedOf(const QAction& action);
};

}  // namespace oskavel

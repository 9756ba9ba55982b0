#pragma once

#include <vector>

#include "app/StatusMenu.h"

class QAction;
class QMenu;

namespace oskavel {

// Puts the status menu's items into a QMenu, and keeps an open one current.
struct StatusMenuQt {
  // Empties the menu and appends the items.
  static void fill(QMenu& menu, const std::vector<MenuItem>& items);
  // An open menu: patched item by item when the separators stay at the same places
  // (so the highlighted line stays where it is), otherwise emptied and refilled.
  // True when it was patched.
  static bool update(QMenu& menu, const std::vector<MenuItem>& items);
  // What a menu shows, as items.
  static std::vector<MenuItem> read(const QMenu& menu);

  static MenuAction actionOf(const QAction& action);
  static std::string representedOf(const QAction& action);
};

}  // namespace oskavel

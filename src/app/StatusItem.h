#pragma once

#include <QString>
#include <functional>

#include "app/OskavelMark.h"

class QMenu;

namespace oskavel {

// The application's place in the desktop's panel: a tray icon with the status menu,
// or, without a tray, a small window that holds the menu on a button.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // The menu the item opens; owned by the caller, which fills it before it shows.
  virtual void setMenu(QMenu* menu) = 0;
  // The mark as it is to be seen; each item inks it for what lies behind it.
  virtual void setMark(const MarkPicture& picture) = 0;
  // What the chair is doing, in the menu's words: the tray's tooltip, the window's
  // status line.
  virtual void setToolTip(const QString& text) = 0;
  // Shown beside the mark where the host can show text ("↺" with reduced motion).
  virtual void setTitle(const QString& text) = 0;
  // Opens the menu, as a click on the item does.
  virtual void openMenu() = 0;
  virtual bool isTray() const = 0;
  // Whether a window of the item shows in the task bar ("showInDock"); trays have none.
  virtual void setShowInTaskbar(bool) {}

  // Told when the user closes the item's window (a tray has none); the item stays
  // until the application quits.
  std::function<void()> onCloseRequest;
};

}  // namespace oskavel

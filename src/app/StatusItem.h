#pragma once

#include <QImage>
#include <QString>

class QMenu;

namespace oskavel {

// The application's place in the desktop's panel: a tray icon with the status menu,
// or, without a tray, a small window that holds the menu on a button.
class StatusItem {
 public:
  virtual ~StatusItem() = default;

  // The menu the item opens; owned by the caller, which fills it before it shows.
  virtual void setMenu(QMenu* menu) = 0;
  virtual void setImage(const QImage& image) = 0;
  virtual void setToolTip(const QString& text) = 0;
  // Shown beside the mark where the host can show text ("↺" with reduced motion).
  virtual void setTitle(const QString& text) = 0;
  // Opens the menu, as a click on the item does.
  virtual void openMenu() = 0;
  virtual bool isTray() const = 0;
  // Whether a window of the item shows in the task bar ("showInDock"); trays have none.
  virtual void setShowInTaskbar(bool) {}
};

}  // namespace oskavel

#pragma once

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "app/StatusItem.h"

#include <QMenu>
class QObject;
class QSystemTrayIcon;
class QWidget;

namespace oskavel {

class MenuButton;
class NoTrayWindow;

// The status item in the desktop's system tray. A left click opens the same menu as
// the context click. It shows once it has its first picture.
//
// The mark must show on light and dark panels alike. On an X11 tray Qt draws the
// icon in a window of its own: once the tray has taken it in, the panel's colour is
// read from the screen around it and the mark is inked to stand out from it. A D-Bus
// tray draws the icon itself and tells nothing of its panel: the resting mark is
// named there as a symbolic icon, which the tray recolours where it is installed, and
// the pixels it falls back to (and the moving frames) are outlined in the opposite
// ink, so they show on either.
class TrayStatusItem final : public StatusItem {
 public:
  TrayStatusItem();
  ~TrayStatusItem() override;

  void setMenu(QMenu* menu) override;
  void setMark(const MarkPicture& picture) override;
  void setToolTip(const QString& text) override;
  void setTitle(const QString& text) override;
  void openMenu() override;
  bool isTray() const override { return true; }

  QSystemTrayIcon& tray() { return *tray_; }
  // The panel's colour behind the icon, once it could be read.
  const std::optional<QColor>& panelColor() const { return panel_; }
  // The ink the mark is drawn in now.
  MarkInk ink() const;
  // Pictures drawn so far: each is drawn once for an ink and kept.
  int picturesDrawn() const { return picturesDrawn_; }

  // The icon theme's names of the resting mark, and whether a tray host would find
  // them (installed under an XDG data folder's hicolor theme).
  static QString symbolicName(bool disabled);
  static bool symbolicInstalled(bool disabled);

 private:
  using PictureKey = std::tuple<long, long, bool>;

  void showPicture();
  // Follows the window Qt docks into an X11 tray: where it is placed and painted.
  void watchDocking();
  void readPanel();

  std::unique_ptr<QSystemTrayIcon> tray_;
  QPointer<QMenu> menu_;
  QString toolTip_;
  QString title_;
  std::optional<MarkPicture> picture_;
  std::optional<QColor> panel_;
  std::map<PictureKey, QIcon> icons_;
  int picturesDrawn_ = 0;
  std::unique_ptr<QObject> dockWatch_;
  bool panelToRead_ = false;
};

// Where no tray host runs (plain GNOME, a bare X server): a small window with the
// mark, the status line and the menu on a button. `showInTaskbar` follows
// "showInDock".
class WindowStatusItem final : public StatusItem {
 public:
  explicit WindowStatusItem(bool showInTaskbar);
  ~WindowStatusItem() override;

  void setMenu(QMenu* menu) override;
  void setMark(const MarkPicture& picture) override;
  void setToolTip(const QString& text) override;
  void setTitle(const QString& text) override;
  void openMenu() override;
  bool isTray() const override { return false; }
  void setShowInTaskbar(bool show) override;

  NoTrayWindow& window() { return *window_; }
  MenuButton& button();

 private:
  void popUpMenu();

  std::unique_ptr<NoTrayWindow> window_;
  QPointer<QMenu> menu_;
};

}  // namespace oskavel

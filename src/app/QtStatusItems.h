#pragma once

#include <QPointer>
#include <memory>

#include "app/StatusItem.h"

#include <QMenu>
class QPushButton;
class QSystemTrayIcon;
class QWidget;

namespace oskavel {

// The status item in the desktop's system tray. A left click opens the same menu as
// the context click. It shows once it has its first image.
class TrayStatusItem final : public StatusItem {
 public:
  TrayStatusItem();
  ~TrayStatusItem() override;

  void setMenu(QMenu* menu) override;
  void setImage(const QImage& image) override;
  void setToolTip(const QString& text) override;
  void setTitle(const QString& text) override;
  void openMenu() override;
  bool isTray() const override { return true; }

  QSystemTrayIcon& tray() { return *tray_; }

 private:
  std::unique_ptr<QSystemTrayIcon> tray_;
  QPointer<QMenu> menu_;
  QString toolTip_;
  QString title_;
};

// Where no tray host runs (plain GNOME, a bare X server): a small window, with the
// application's icon, holding the mark on a button that opens the status menu.
// `showInTaskbar` follows "showInDock".
class WindowStatusItem final : public StatusItem {
 public:
  explicit WindowStatusItem(bool showInTaskbar);
  ~WindowStatusItem() override;

  void setMenu(QMenu* menu) override;
  void setImage(const QImage& image) override;
  void setToolTip(const QString& text) override;
  void setTitle(const QString& text) override;
  void openMenu() override;
  bool isTray() const override { return false; }
  void setShowInTaskbar(bool show) override;

  QWidget& window() { return *window_; }
  QPushButton& button() { return *button_; }

 private:
  std::unique_ptr<QWidget> window_;
  QPushButton* button_ = nullptr;
  QPointer<QMenu> menu_;
};

}  // namespace oskavel

/*
 * Shows the application's status and menu either as a system tray icon or as a small window with a
 * button. Both classes take the same calls for menu, image, tooltip and title, and open the menu
 * when clicked. Neither owns the menu: a QPointer turns null if it is deleted, and openMenu() then
 * does nothing.
 */
#include "app/QtStatusItems.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include "app/OskavelMark.h"

namespace oskavel {

TrayStatusItem::TrayStatusItem() : tray_(std::make_unique<QSystemTrayIcon>()) {
  QObject::connect(tray_.get(), &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // Only the plain click is handled here; the context click opens the menu
                     // given to setContextMenu().
                     if (reason == QSystemTrayIcon::Trigger) {
                       openMenu();
                     }
                   });
}

TrayStatusItem::~TrayStatusItem() = default;

void TrayStatusItem::setMenu(QMenu* menu) {
  menu_ = menu;
  tray_->setContextMenu(menu);
}

void TrayStatusItem::setImage(const QImage& image) {
  tray_->setIcon(QIcon(QPixmap::fromImage(image)));
  if (!tray_->isVisible()) {
    tray_->show();  // not before: a tray icon without an image is refused
  }
}

void TrayStatusItem::setToolTip(const QString& text) {
  toolTip_ = text;
  // Trays show no title beside the icon: the glyph goes into the tooltip.
  tray_->setToolTip(title_.isEmpty() ? toolTip_ : title_ + QLatin1Char(' ') + toolTip_);
}

void TrayStatusItem::setTitle(const QString& text) {
  title_ = text;
  // Builds the tooltip again from the kept text, so title and tooltip may be set in either order:
  // "!" and "Ready" give "! Ready".
  setToolTip(toolTip_);
}

void TrayStatusItem::openMenu() {
  if (menu_) {
    menu_->popup(QCursor::pos());
  }
}

WindowStatusItem::WindowStatusItem(bool showInTaskbar) : window_(std::make_unique<QWidget>()) {
  window_->setWindowTitle(QStringLiteral("Oskavel"));
  window_->setWindowIcon(OskavelMark::applicationIcon());
  auto* layout = new QVBoxLayout(window_.get());
  // The window is the button's parent and deletes it, so `button_` is only a borrowed pointer.
  button_ = new QPushButton(QStringLiteral("Oskavel"), window_.get());
  layout->addWidget(button_);
  QObject::connect(button_, &QPushButton::clicked, [this] { openMenu(); });
  setShowInTaskbar(showInTaskbar);
  window_->show();
}

WindowStatusItem::~WindowStatusItem() = default;

void WindowStatusItem::setShowInTaskbar(bool show) {
  // Read before the flag changes, because setWindowFlag() hides a visible window. The constructor
  // calls this while the window is still hidden, and shows it afterwards.
  const bool visible = window_->isVisible();
  window_->setWindowFlag(Qt::Tool, !show);
  if (visible) {
    window_->show();
  }
}

void WindowStatusItem::setMenu(QMenu* menu) {
  menu_ = menu;
}

void WindowStatusItem::setImage(const QImage& image) {
  button_->setIcon(QIcon(QPixmap::fromImage(image)));
  // The size is in points, not pixels: a 40 x 44 image at ratio 2 gives a 20 x 22 icon.
  button_->setIconSize(image.deviceIndependentSize().toSize());
}

void WindowStatusItem::setToolTip(const QString& text) {
  button_->setToolTip(text);
}

void WindowStatusItem::setTitle(const QString& text) {
  button_->setText(text.isEmpty() ? QStringLiteral("Oskavel") : text + QStringLiteral(" Oskavel"));
}

void WindowStatusItem::openMenu() {
  if (menu_) {
    menu_->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  }
}

}  // namespace oskavel

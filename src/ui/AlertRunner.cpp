#include "ui/AlertRunner.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "ui/AlertBox.h"

namespace oskavel {

std::function<void(QMessageBox&)>& AlertRunner::beforeRunHook() {
  static std::function<void(QMessageBox&)> hook;
  return hook;
}

int AlertRunner::runInFront(const Alert& alert) {
  QMessageBox box;
  AlertBox filled(box, alert);

  // A tray application has no window of its own in front: raise the alert above
  // everything and centre it on the screen under the pointer, once it has laid
  // itself out (a message box sizes itself as it shows).
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.show();
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen) {
    box.move(screen->availableGeometry().center() - box.rect().center());
  }
  box.raise();
  box.activateWindow();
  if (alert.focus) {
    alert.focus->setFocus();
  }
  if (beforeRunHook()) {
    beforeRunHook()(box);
  }
  // Ends with a button, Escape or the close button, or with the application: its
  // end leaves every modal loop, and the alert then answers its cancel-like choice.
  box.exec();
  filled.releaseAccessory();
  return filled.response();
}

}  // namespace oskavel

/*
 * Installs itself as an event filter on the application and runs one action when its chord is
 * pressed in the active window.
 */
#include "app/AppShortcut.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace oskavel {

AppShortcut::AppShortcut(QKeyCombination keys, std::function<void()> action, QObject* parent)
    : QObject(parent), keys_(keys), action_(std::move(action)) {
  QCoreApplication::instance()->installEventFilter(this);
}

AppShortcut::~AppShortcut() {
  // Null when the application object is destroyed first; its filters are gone with it.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->removeEventFilter(this);
  }
}

bool AppShortcut::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QKeyCombination pressed(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
  // A key event can pass here first for its QWindow, then for a widget; the null cast drops the
  // first.
  if (!widget || pressed != keys_ || !widget->isActiveWindow() ||
      QApplication::activeModalWidget()) {
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // Ours before any widget's own shortcut: the press follows.
    event->accept();
    return true;
  }
  action_();
  return true;
}

}  // namespace oskavel

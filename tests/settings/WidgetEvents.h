#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "settings/ViewFlip.h"

namespace oskavel::test {

// A left-button mouse event at `at` (widget coordinates), delivered at once.
inline void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Presses at `from` and drags to `to`, both in a custom view's y-up points.
inline void drag(QWidget& widget, ViewPoint from, ViewPoint to) {
  const ViewFlip flip{static_cast<double>(widget.height())};
  mouse(widget, QEvent::MouseButtonPress, flip.toWidget(from));
  mouse(widget, QEvent::MouseMove, flip.toWidget(to));
  mouse(widget, QEvent::MouseButtonRelease, flip.toWidget(to));
}

inline void key(QWidget& widget, int code) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
}

// The widget's bounds as its y-up view sees them.
inline ViewRect viewBounds(const QWidget& widget) {
  return {0, 0, static_cast<double>(widget.width()), static_cast<double>(widget.height())};
}

}  // namespace oskavel::test

#pragma once

#include <QApplication>
#include <QWidget>

namespace oskavel {

// Whether the keyboard focus is on `part` or inside it.
inline bool holdsFocus(const QWidget* part) {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == part || part->isAncestorOf(focus));
}

}  // namespace oskavel

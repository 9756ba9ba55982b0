#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <ostream>

namespace oskavel::test {

// The light palette of the Fusion style, and a dark one such as a dark desktop
// theme gives, each with its secondary text colour.
inline QPalette lightPalette() {
  QPalette palette(QColor(239, 239, 239));
  palette.setColor(QPalette::Window, QColor(239, 239, 239));
  palette.setColor(QPalette::WindowText, QColor(30, 30, 30));
  palette.setColor(QPalette::PlaceholderText, QColor(30, 30, 30, 128));
  palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
  return palette;
}

inline QPalette darkPalette() {
  QPalette palette(QColor(60, 60, 60), QColor(45, 45, 45));
  palette.setColor(QPalette::Window, QColor(45, 45, 45));
  palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
  palette.setColor(QPalette::Base, QColor(30, 30, 30));
  palette.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
  palette.setColor(QPalette::Text, QColor(230, 230, 230));
  palette.setColor(QPalette::Button, QColor(60, 60, 60));
  palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  palette.setColor(QPalette::PlaceholderText, QColor(230, 230, 230, 128));
  palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 130));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
  return palette;
}

// The two appearances the windows are drawn in, by name.
struct Look {
  const char* name;
  QPalette (*palette)();
};
inline const Look looks[] = {{"light", lightPalette}, {"dark", darkPalette}};
// Test names and messages show the look by its name.
inline void PrintTo(const Look& look, std::ostream* out) {
  *out << look.name;
}

// The widget drawn into an image at a device pixel ratio, as a screen of that
// scale would show it.
inline QImage renderWidget(QWidget& widget, double ratio) {
  QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  widget.render(&image);
  return image;
}

}  // namespace oskavel::test

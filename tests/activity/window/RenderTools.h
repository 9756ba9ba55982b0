#pragma once

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace oskavel::test {

// A dark desktop palette, as a dark theme would give it.
inline QPalette darkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), text(232, 232, 235), base(30, 30, 32), button(58, 58, 62);
  // Active and inactive get the same colours, so a picture does not depend on whether the window
  // had focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, text);
    // The percentages scale brightness: lighter(150) takes the button's 62 to about 93, and
    // darker(150) takes it to about 41.
    p.setColor(group, QPalette::Light, button.lighter(150));
    p.setColor(group, QPalette::Midlight, button.lighter(125));
    p.setColor(group, QPalette::Mid, button.darker(120));
    p.setColor(group, QPalette::Dark, button.darker(150));
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::Highlight, QColor(61, 111, 217));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    // This is the text colour at about half opacity.
    p.setColor(group, QPalette::PlaceholderText, QColor(232, 232, 235, 128));
  }
  // The loop leaves the disabled group out, so its greyed text is set here.
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 134));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 134));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 134));
  p.setColor(QPalette::Disabled, QPalette::Window, window);
  p.setColor(QPalette::Disabled, QPalette::Button, button);
  return p;
}

// Writes the widget as "<name>.png" and, at device pixel ratio 2, "<name>@2x.png"
// into the test's render folder; returns the 2x picture.
inline QImage saveRender(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(OSKAVEL_RENDER_DIR);
  QDir().mkpath(folder);
  widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  // Twice the pixels with a ratio of 2 keeps the logical size: a 560 by 640 widget fills 1120 by
  // 1280 pixels.
  QImage sharp(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
  sharp.setDevicePixelRatio(2);
  // A new QImage holds undefined pixels, so it is filled before the widget paints over it.
  sharp.fill(widget.palette().color(QPalette::Window));
  widget.render(&sharp);
  sharp.save(folder + QLatin1Char('/') + name + QStringLiteral("@2x.png"));
  return sharp;
}

// What of the scrolled content a person could not see whole at the window's present
// size: a shown widget that reaches past the sides of the visible area, or one that
// was given less width than it needs (its text would be cut). Empty when nothing is.
inline std::vector<std::string> cutParts(QAbstractScrollArea& area) {
  QWidget* viewport = area.viewport();
  std::vector<std::string> cut;
  for (QWidget* widget : viewport->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(area.window()) || widget->size().isEmpty()) {
      continue;
    }
    const QRect r(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    std::string name = widget->metaObject()->className();
    if (!widget->accessibleName().isEmpty()) {
      name += " \"" + widget->accessibleName().toStdString() + "\"";
    } else if (const QVariant text = widget->property("text"); text.isValid()) {
      name += " \"" + text.toString().toStdString() + "\"";
    }
    if (r.left() < 0 || r.right() >= viewport->width()) {
      cut.push_back(name + " reaches past the side");
    } else if (widget->width() < widget->minimumSizeHint().width()) {
      cut.push_back(name + " is narrower than it needs");
    }
  }
  return cut;
}

}  // namespace oskavel::test

#pragma once

#include <QPushButton>

#include "ui/ActivityStyle.h"

namespace oskavel {

// A button that reads as a link: its text in the window's accent colour, underlined
// while the pointer is over it or it has the keyboard focus, with no frame.
class LinkButton : public QPushButton {
  Q_OBJECT

 public:
  explicit LinkButton(const QString& text, ActivityStyle::Text style = ActivityStyle::Text::caption,
                      QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
};

}  // namespace oskavel

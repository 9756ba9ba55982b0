#pragma once

#include <QWidget>

#include "ui/ActivityStyle.h"

namespace oskavel {

// A small line drawing beside a text: a phone, or Wi-Fi struck through. Drawn as
// paths, so it stays sharp at any scale.
class Glyph : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { phone, wifiOff };

  Glyph(Kind kind, ActivityStyle::Tone tone, QWidget* parent = nullptr);

  void setTone(ActivityStyle::Tone tone);
  ActivityStyle::Tone tone() const { return tone_; }
  Kind kind() const { return kind_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  ActivityStyle::Tone tone_;
};

}  // namespace oskavel

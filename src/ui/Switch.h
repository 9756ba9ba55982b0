#pragma once

#include <QCheckBox>

namespace oskavel {

// An on/off switch with its label beside it: a check box (so keyboards and screen
// readers treat it as one) drawn as a sliding knob in a track.
class Switch : public QCheckBox {
  Q_OBJECT

 public:
  explicit Switch(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr int trackWidth = 32;
  static constexpr int trackHeight = 18;
  static constexpr int gap = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace oskavel

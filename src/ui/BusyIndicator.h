#pragma once

#include <QWidget>

class QTimer;

namespace oskavel {

// A small spinning wheel of spokes that says "waiting", in a fixed frame; the wheel is
// drawn at `scale` of the frame. It turns only while shown.
class BusyIndicator : public QWidget {
  Q_OBJECT

 public:
  BusyIndicator(int frame, double scale, QWidget* parent = nullptr);

  int frame() const { return frame_; }
  // The spoke drawn brightest, 0..spokes-1; moves on while the wheel turns.
  int phase() const { return phase_; }
  bool isTurning() const;

  static constexpr int spokes = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int frame_;
  double scale_;
  int phase_ = 0;
  QTimer* timer_;
};

}  // namespace oskavel

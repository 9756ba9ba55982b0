#pragma once

#include <QLabel>

#include "ui/ActivityStyle.h"

namespace oskavel {

// A line of the Activity window's text: always plain text (names from outside are
// shown as they are, never as markup), in one of the window's text styles and tones.
// The tone follows the palette of the widget it sits in.
class ActivityLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ActivityLabel(ActivityStyle::Text text,
                         ActivityStyle::Tone tone = ActivityStyle::Tone::primary,
                         QWidget* parent = nullptr);

  void setTone(ActivityStyle::Tone tone);
  ActivityStyle::Tone tone() const { return tone_; }
  // Sets the text only when it differs, so an unchanged line costs no relayout.
  void showText(const QString& text);
  // A line that may be given less room than its text needs ends in "…" instead of
  // widening the window (a phone's name can be of any length).
  void setElided(bool elided);

  QSize minimumSizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyTone();

  ActivityStyle::Tone tone_;
  bool applying_ = false;
  bool elided_ = false;
};

}  // namespace oskavel

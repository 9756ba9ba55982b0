#pragma once

#include <vector>

#include "ui/Alert.h"

class QFont;
class QMessageBox;
class QPushButton;

namespace oskavel {

// The message box an alert is shown in, as every alert of the application looks: the
// style's icon, the message as a bold heading (the window's title stays "Oskavel"),
// the informative text as plain text at a reading width, the release notes and the
// accessory lined up with that text, and the buttons with the default and the
// cancel-like one the alert names. Escape and the window's close button answer the
// cancel-like choice.
class AlertBox {
 public:
  // Fills `box`, which holds nothing yet; the box must outlive this.
  AlertBox(QMessageBox& box, const Alert& alert);
  AlertBox(const AlertBox&) = delete;
  AlertBox& operator=(const AlertBox&) = delete;

  // The response of the button chosen: Alert::firstButton and on by position. A box
  // closed without a button (Escape, the close button, the end of the application)
  // answers the cancel-like choice.
  int response() const;
  // Hands the accessory back to the caller, hidden and without a parent.
  void releaseAccessory();

  const std::vector<QPushButton*>& buttons() const { return buttons_; }

  // The narrowest the informative text is laid out: about fifty characters, never
  // narrower than the release notes at the usual font size nor wider than a small
  // screen allows. The release notes take that width too.
  static int minimumTextWidth(const QFont& font);
  static constexpr int maxTextWidth = 520;

 private:
  QMessageBox& box_;
  Alert alert_;
  std::vector<QPushButton*> buttons_;
};

}  // namespace oskavel

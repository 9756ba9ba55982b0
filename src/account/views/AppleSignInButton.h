#pragma once

#include <QPainterPath>
#include <QPushButton>
#include <functional>

namespace oskavel {

// The "Sign in with Apple" button: an ordinary push button of the desktop's style,
// as high and as padded as the buttons beside it, with the apple mark drawn in its
// text colour (sharp at any scale) before the words. It only runs its action, which
// starts the same browser sign-in as Google's; it asks nothing of its own.
class AppleSignInButton : public QPushButton {
  Q_OBJECT

 public:
  explicit AppleSignInButton(std::function<void()> action = {}, QWidget* parent = nullptr);

  // The apple mark in a box of the given height (width about 0.82 of it).
  static QPainterPath mark(const QRectF& box);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void drawMark();

  std::function<void()> action_;
};

}  // namespace oskavel

#pragma once

#include <QAbstractButton>
#include <functional>

namespace oskavel {

// The "Sign in with Apple" button in Apple's black sign-in look: a black rounded
// button with the apple mark and the words in white. It only runs its action, which
// starts the same browser sign-in as Google's; it asks nothing of its own.
class AppleSignInButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int buttonWidth = 190;
  static constexpr int buttonHeight = 28;

  explicit AppleSignInButton(std::function<void()> action = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {buttonWidth, buttonHeight}; }

  // The apple mark in a box of the given height (width about 0.82 of it).
  static QPainterPath mark(const QRectF& box);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void()> action_;
  bool hovered_ = false;
};

}  // namespace oskavel

#pragma once

#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/OskavelMark.h"

class QLabel;

namespace oskavel {

// The mark as the fallback window shows it, in the window's own text colour.
class MarkView final : public QWidget {
 public:
  explicit MarkView(QWidget* parent = nullptr);
  void setPicture(const MarkPicture& picture);
  const MarkPicture& picture() const { return picture_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MarkPicture picture_;
};

// A push button that opens a menu it does not own, drawn with the style's menu arrow.
// It pops the menu up and returns at once, as a tray icon does.
class MenuButton final : public QPushButton {
 public:
  MenuButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Oskavel's small window where the desktop has no system tray: the mark, the chair's
// status in the menu's words, the menu on a button, and a line that says why the
// window is there. Closing it is left to `onCloseRequest`, which asks; the window
// stays until then, so the way to the menu is never lost. It closes without asking
// when the application quits through Qt (which closes every window first) or the
// session ends.
class NoTrayWindow final : public QWidget {
 public:
  NoTrayWindow();

  void setPicture(const MarkPicture& picture);
  void setStatus(const QString& text);
  // A glyph beside the mark ("↺" with reduced motion), none when empty.
  void setTitle(const QString& text);

  MarkView& mark() { return *mark_; }
  QLabel& status() { return *status_; }
  QLabel& title() { return *title_; }
  QLabel& note() { return *note_; }
  MenuButton& menuButton() { return *menuButton_; }

  std::function<void()> onMenu;
  std::function<void()> onCloseRequest;

  static QString noteText();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyLook();

  MarkView* mark_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* note_ = nullptr;
  MenuButton* menuButton_ = nullptr;
  bool quitting_ = false;
};

}  // namespace oskavel

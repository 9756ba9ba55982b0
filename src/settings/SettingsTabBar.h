#pragma once

#include <QTabBar>

namespace oskavel {

// The Settings window's row of tabs: each an icon over its title, the chosen one on a
// soft rounded ground, as the preference windows of the desktops show them. It is a
// tab bar underneath, so keyboards and screen readers meet one list of page tabs: a
// single Tab stop, the arrow keys (and Home, End) between the tabs, the title's
// mnemonic, and each tab's accessible action choosing it exactly as a click does.
class SettingsTabBar final : public QTabBar {
 public:
  explicit SettingsTabBar(QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  static constexpr int padding = 6;
  static constexpr int gap = 3;
  static constexpr int minimumWidth = 68;
};

}  // namespace oskavel

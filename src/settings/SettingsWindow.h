#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;

namespace oskavel {

class ScrollEdgePanel;
class SettingsTabBar;

// The Settings window: a row of tabs over their pages, the first of them the Scroll
// tab. Every page is shown at one size, the largest any page asks for, so the window
// keeps its size from tab to tab. Closing it only hides it; the Scroll tab's live
// view runs while it is shown. Main thread only.
class SettingsWindow final : public QWidget {
 public:
  // The window takes `scroll` as its first tab, "Scroll".
  explicit SettingsWindow(std::unique_ptr<ScrollEdgePanel> scroll);
  ~SettingsWindow() override;

  // Tabs. A page is laid out and measured; the pages share the largest page's size.
  // `iconName` is a freedesktop icon name (TabIcons draws one where the theme has
  // none); the tab reads as its title, whose first letter that no earlier tab took
  // is its mnemonic. `refresh` (optional) copies current state into the page;
  // refreshTabs runs every tab's.
  void addTab(const QString& title, const QString& iconName, QWidget* page,
              std::function<void()> refresh = {});
  // The first tab with that title; nothing when none has it.
  void selectTab(const QString& title);
  // Lays the page out again and measures it (after its content changed): a page
  // that grew past the others grows the window. While the window is shown it keeps
  // its size when the largest page shrinks, so lines that come and go do not make
  // it jump.
  void resizeTab(const QString& title);
  void refreshTabs();
  QStringList tabTitles() const;
  QString selectedTab() const;

  // Shows the window in front, centred the first time, and starts the Scroll tab's
  // live view with the pad's ranges fitted again. It opens inside the available area
  // of its screen, its pages scrolling where that is smaller than they are.
  void showWindow();
  // Sizes the window to fit `area` with its frame (the pages scroll in what is left
  // of it) and moves it inside: centred with `centre`, else no further than it must.
  void placeOn(const QRect& area, bool centre);

  ScrollEdgePanel& scrollPanel() { return *scroll_; }
  SettingsTabBar& tabBar() { return *tabBar_; }

  static const char* const settingsTitle;  // "Oskavel Settings"

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class PageScroll;

  struct Tab {
    QString title;
    QString iconName;
    QWidget* page = nullptr;
    QSize preferred;
    std::function<void()> refresh;
  };

  void showPage(int index);
  void stepTab(int by);
  void fitPages();
  Tab* findTab(const QString& title);
  QString withMnemonic(const QString& title) const;
  static QSize fittingSize(QWidget* page);

  SettingsTabBar* tabBar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  PageScroll* pageScroll_ = nullptr;  // holds the pages
  std::vector<Tab> tabs_;
  ScrollEdgePanel* scroll_ = nullptr;  // the first page
  QSize shownSize_;                    // the pages' size while the window is shown
  bool centred_ = false;
};

}  // namespace oskavel

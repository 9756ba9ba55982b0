#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;

namespace oskavel {

class ScrollEdgePanel;

// The Settings window: a tool bar of tabs over their pages, the first of them the
// Scroll tab. Closing it only hides it; the Scroll tab's live view runs while it is
// shown. Main thread only.
class SettingsWindow final : public QWidget {
 public:
  // The window takes `scroll` as its first tab, "Scroll".
  explicit SettingsWindow(std::unique_ptr<ScrollEdgePanel> scroll);
  ~SettingsWindow() override;

  // Tabs. A page is laid out and sized to its own content: the window takes the size
  // of the selected page. `iconName` is a freedesktop icon name (TabIcons draws one
  // where the theme has none); the tab's tool button reads as its title. `refresh`
  // (optional) copies current state into the page; refreshTabs runs every tab's.
  void addTab(const QString& title, const QString& iconName, QWidget* page,
              std::function<void()> refresh = {});
  // The first tab with that title; nothing when none has it.
  void selectTab(const QString& title);
  // Lays the page out again and takes its new size (after its content changed).
  void resizeTab(const QString& title);
  void refreshTabs();
  QStringList tabTitles() const;
  QString selectedTab() const;

  // Shows the window in front, centred the first time, and starts the Scroll tab's
  // live view with the pad's ranges fitted again.
  void showWindow();

  ScrollEdgePanel& scrollPanel() { return *scroll_; }
  QToolBar& toolBar() { return *toolBar_; }

  static const char* const settingsTitle;  // "Oskavel Settings"

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Tab {
    QString title;
    QString iconName;
    QAction* action = nullptr;
    QWidget* page = nullptr;
    QSize preferred;
    std::function<void()> refresh;
  };

  void showTab(Tab& tab);
  void stepTab(int by);
  Tab* findTab(const QString& title);
  static QSize fittingSize(QWidget* page);

  QToolBar* toolBar_ = nullptr;
  QActionGroup* tabActions_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<Tab> tabs_;
  ScrollEdgePanel* scroll_ = nullptr;  // the first page
  bool centred_ = false;
};

}  // namespace oskavel

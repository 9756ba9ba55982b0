// The Settings window: its tabs, and the Scroll tab's live view while it is shown.
#include "settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/ScrollEdgePanel.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<SettingsWindow>(std::make_unique<ScrollEdgePanel>(
        EdgeValues{}, EdgeValues{}, 1.0, true, [this] { return now; }));
    window->showWindow();
  }

  double now = 50;
  std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, TheLiveViewRunsOnlyWhileShown) {
  ScrollEdgePanel& panel = window->scrollPanel();
  EXPECT_TRUE(panel.livePreviewRunning());
  window->showWindow();
  EXPECT_TRUE(panel.livePreviewRunning());
  int reads = 0;
  panel.readAxes = [&] {
    ++reads;
    return AxisValues{};
  };
  ASSERT_TRUE(spinUntil([&] { return reads >= 3; })) << "about 60 passes a second";
  window->close();
  EXPECT_FALSE(panel.livePreviewRunning());
  EXPECT_FALSE(window->isVisible());
  now += 300;
  window->showWindow();
  panel.livePass();
  EXPECT_EQ(panel.livePreview().lastStep(), 0.1) << "minutes hidden count as a tenth";
}

TEST_F(SettingsWindowTest, TabsAreAddedSelectedResizedAndRefreshedByTitle) {
  auto* page = new QWidget;
  page->setFixedWidth(460);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new QLabel(QStringLiteral("one")));
  int refreshes = 0;
  window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), page, [&] { ++refreshes; });
  window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), new QLabel);
  EXPECT_EQ(window->tabTitles(), (QStringList{QStringLiteral("Scroll"), QStringLiteral("Zoom"),
                                              QStringLiteral("General")}));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Scroll"));
  const int scrollHeight = window->height();

  window->selectTab(QStringLiteral("Zoom"));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Zoom"));
  const int zoomHeight = window->height();
  EXPECT_LT(zoomHeight, scrollHeight) << "the window takes the page's own size";
  window->selectTab(QStringLiteral("Nope"));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Zoom"));

  for (int i = 0; i < 6; ++i) {
    column->addWidget(new QLabel(QStringLiteral("more")));
  }
  QCoreApplication::processEvents();  // the new labels show
  EXPECT_EQ(window->height(), zoomHeight) << "the size is kept until the tab is resized";
  window->resizeTab(QStringLiteral("Zoom"));
  EXPECT_GT(window->height(), zoomHeight);
  window->resizeTab(QStringLiteral("Nope"));

  window->refreshTabs();
  EXPECT_EQ(refreshes, 1);

  // The tab buttons read as their titles.
  auto* button = qobject_cast<QToolButton*>(
      window->toolBar().widgetForAction(window->toolBar().actions().at(2)));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->accessibleDescription(), QStringLiteral("Zoom"));
  EXPECT_EQ(button->text(), QStringLiteral("Zoom"));
  EXPECT_FALSE(button->icon().isNull());
}

}  // namespace
}  // namespace oskavel::test

// The Settings window: its tabs, one size for all of them, the tab list that
// keyboards and screen readers meet, and the Scroll tab's live view while it is shown.
#include "settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>

#include "settings/ScrollEdgePanel.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsTabBar.h"
#include "settings/WidgetEvents.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

// Every test starts with the window open and the Scroll tab as its only tab. Tests that need
// others add them to the open window.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<SettingsWindow>(std::make_unique<ScrollEdgePanel>(
        EdgeValues{}, EdgeValues{}, 1.0, true, [this] { return now; }));
    window->showWindow();
  }

  // Declared before the window, so it is destroyed after it: the panel's clock reads this value
  // for as long as the panel lives.
  double now = 50;
  std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, TheLiveViewRunsOnlyWhileShown) {
  ScrollEdgePanel& panel = window->scrollPanel();
  EXPECT_TRUE(panel.livePreviewRunning());
  // Showing a window that is already open must leave the live view running.
  window->showWindow();
  EXPECT_TRUE(panel.livePreviewRunning());
  int reads = 0;
  // Counts passes made by the real timer while the event loop spins. The fixture's clock stands
  // still meanwhile, so the passes do not depend on it.
  panel.readAxes = [&] {
    ++reads;
    return AxisValues{};
  };
  ASSERT_TRUE(spinUntil([&] { return reads >= 3; })) << "about 60 passes a second";
  window->close();
  EXPECT_FALSE(panel.livePreviewRunning());
  EXPECT_FALSE(window->isVisible());
  // Five minutes pass while the window is closed. The first pass after reopening would take a step
  // of 300 seconds if it were not cut to 0.1.
  now += 300;
  window->showWindow();
  panel.livePass();
  EXPECT_EQ(panel.livePreview().lastStep(), 0.1) << "minutes hidden count as a tenth";
}

// Nobody sees the live view on another tab or in a minimised window: its timer stops.
TEST_F(SettingsWindowTest, TheLiveViewStopsWhileItsTabIsHiddenOrTheWindowMinimised) {
  ScrollEdgePanel& panel = window->scrollPanel();
  window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), new QLabel);
  ASSERT_TRUE(panel.livePreviewRunning());
  window->selectTab(QStringLiteral("Zoom"));
  EXPECT_FALSE(panel.livePreviewRunning());
  window->selectTab(QStringLiteral("Scroll"));
  EXPECT_TRUE(panel.livePreviewRunning());
  window->showMinimized();
  EXPECT_FALSE(panel.livePreviewRunning());
  window->showNormal();
  EXPECT_TRUE(panel.livePreviewRunning());
  // The chosen tab survives closing, so opening the window is not by itself a reason to start the
  // live view: the Scroll tab must be the one shown.
  window->selectTab(QStringLiteral("Zoom"));
  window->close();
  window->showWindow();
  EXPECT_FALSE(panel.livePreviewRunning()) << "shown again on the Zoom tab";
}

TEST_F(SettingsWindowTest, TabsAreAddedSelectedResizedAndRefreshedByTitle) {
  auto* page = new QWidget;
  page->setFixedWidth(460);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new QLabel(QStringLiteral("one")));
  // The stretch takes up the spare height, so the labels keep to the top when the page is taller
  // than they need.
  column->addStretch(1);
  int refreshes = 0;
  window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), page, [&] { ++refreshes; });
  window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), new QLabel);
  EXPECT_EQ(window->tabTitles(), (QStringList{QStringLiteral("Scroll"), QStringLiteral("Zoom"),
                                              QStringLiteral("General")}));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Scroll"));
  const QSize size = window->size();

  window->selectTab(QStringLiteral("Zoom"));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Zoom"));
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(window->size(), size) << "every tab at one size: the window does not jump";
  // A title that no tab has changes nothing: the selection stays where it was.
  window->selectTab(QStringLiteral("Nope"));
  EXPECT_EQ(window->selectedTab(), QStringLiteral("Zoom"));

  // A page that grows past the tallest grows the window once it is resized; when it
  // shrinks again, the shown window keeps its size until it is next opened.
  std::vector<QLabel*> more;
  for (int i = 0; i < 60; ++i) {
    more.push_back(new QLabel(QStringLiteral("more")));
    // Index 1 is just after the first label and before the stretch, so the new labels add to the
    // height the page asks for.
    column->insertWidget(1, more.back());
  }
  // Delivers the pending layout requests. Without this the next check could pass merely because
  // the growth had not yet been noticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), size) << "the size is kept until the tab is resized";
  window->resizeTab(QStringLiteral("Zoom"));
  const QSize grown = window->size();
  EXPECT_GT(grown.height(), size.height());
  window->selectTab(QStringLiteral("Scroll"));
  EXPECT_EQ(window->size(), grown);
  for (QLabel* label : more) {
    // A layout leaves hidden widgets out, so the page again needs only its first height.
    label->hide();
  }
  window->resizeTab(QStringLiteral("Zoom"));
  EXPECT_EQ(window->size(), grown) << "no jump while it is shown";
  window->close();
  window->showWindow();
  EXPECT_EQ(window->size(), size) << "measured afresh when opened again";
  // An unknown title must be accepted here too, without an effect on the window.
  window->resizeTab(QStringLiteral("Nope"));

  window->refreshTabs();
  // Exactly one call: selecting, resizing and reopening did not run the callback, and the General
  // tab, added without one, is passed over.
  EXPECT_EQ(refreshes, 1);

  // The tabs read as their titles, each with its own mnemonic.
  SettingsTabBar& tabs = window->tabBar();
  EXPECT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tabText(1), QStringLiteral("&Zoom"));
  EXPECT_EQ(tabs.tabText(0), QStringLiteral("&Scroll"));
  EXPECT_FALSE(tabs.tabIcon(1).isNull());
}

// "Scroll" already holds S, so "Sound" moves on to o and "Sc & Co" to c. The ampersand that
// belongs to a title is doubled, because Qt shows "&&" as one plain ampersand and would take a
// single one for a mnemonic. withoutMnemonic() turns the tab's text back into the title.
TEST_F(SettingsWindowTest, TabsOfTheSameInitialTakeTheNextFreeLetter) {
  window->addTab(QStringLiteral("Sound"), QStringLiteral("audio"), new QLabel);
  window->addTab(QStringLiteral("Sc & Co"), QStringLiteral("audio"), new QLabel);
  EXPECT_EQ(window->tabBar().tabText(1), QStringLiteral("S&ound"));
  EXPECT_EQ(window->tabBar().tabText(2), QStringLiteral("S&c && Co"));
  EXPECT_EQ(SettingsPage::withoutMnemonic(window->tabBar().tabText(2)), QStringLiteral("Sc & Co"));
}

// What a screen reader meets: one list of page tabs, whose tabs' one action chooses
// the page as a click does.
TEST_F(SettingsWindowTest, TheTabsAreOneTabListForScreenReaders) {
  auto* general = new QLabel(QStringLiteral("general"));
  window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), new QLabel);
  window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), general);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&window->tabBar());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  // Qt lists the tabs first and the bar's scroll buttons after them, so there may be more than
  // three children. The extra ones must be marked invisible, or a screen reader would meet them.
  ASSERT_GE(list->childCount(), 3);
  for (int i = 3; i < list->childCount(); ++i) {
    EXPECT_TRUE(list->child(i)->state().invisible) << "no scroll buttons between the tabs";
  }
  QAccessibleInterface* tab = list->child(2);
  EXPECT_EQ(tab->role(), QAccessible::PageTab);
  EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("General"));
  ASSERT_NE(tab->actionInterface(), nullptr);
  EXPECT_EQ(tab->actionInterface()->actionNames(),
            QStringList{QAccessibleActionInterface::pressAction()});

  // Goes through the accessibility interface and not through selectTab(), so it proves that the
  // action itself reaches the window and changes the page.
  tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(window->selectedTab(), QStringLiteral("General"));
  EXPECT_TRUE(general->isVisible()) << "the page shows, not only the tab";
  EXPECT_FALSE(window->scrollPanel().isVisible());
  // The current tab: Qt 6.4 marks it focused, later versions also selected.
  EXPECT_TRUE(list->child(2)->state().focused);
  EXPECT_FALSE(list->child(0)->state().focused);
}

TEST_F(SettingsWindowTest, TheTabsAreOneTabStopWithArrowKeysBetweenThem) {
  window->addTab(QStringLiteral("Zoom"), QStringLiteral("zoom-in"), new QLabel);
  window->addTab(QStringLiteral("General"), QStringLiteral("preferences-system"), new QLabel);
  SettingsTabBar& tabs = window->tabBar();
  int stops = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool inTabRow = w == &tabs || tabs.isAncestorOf(w);
    // Adds one for each widget in the tab row, the bar included, that is visible and can be
    // reached with Tab.
    stops += inTabRow && (w->focusPolicy() & Qt::TabFocus) && w->isVisible();
  }
  EXPECT_EQ(stops, 1);

  // Each press starts from the tab the one before it left, so the order of the rows matters. The
  // second Right reaches the last tab and the third stays there: the keys do not wrap round.
  const struct {
    int key;
    const char* shows;
  } presses[] = {{Qt::Key_Right, "Zoom"}, {Qt::Key_Right, "General"}, {Qt::Key_Right, "General"},
                 {Qt::Key_Left, "Zoom"},  {Qt::Key_Home, "Scroll"},   {Qt::Key_End, "General"}};
  for (const auto& press : presses) {
    // The event is sent straight to the bar, so the window need not be active or the bar focused.
    key(tabs, press.key);
    EXPECT_EQ(window->selectedTab(), QString::fromUtf8(press.shows)) << press.key;
  }
}

}  // namespace
}  // namespace oskavel::test

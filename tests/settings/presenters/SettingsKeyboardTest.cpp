// The Settings window from the keyboard: Tab walks each page as it reads, and every
// control with a text answers to a mnemonic of its own, none the same as a tab's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "settings/GeneralTab.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsTabBar.h"
#include "settings/SettingsWindow.h"
#include "settings/presenters/SettingsAppFixture.h"
#include "support/qt/QtPrinters.h"
#include "support/qt/SpinUntil.h"
#include "ui/SegmentedControl.h"

namespace oskavel::test {
namespace {

// Opens the real Settings window through the application delegate, drives it with synthetic key
// presses and checks where the focus lands and which letters the texts claim. open() starts a
// test: it launches the application, fills the fake chair and waits until the window is active,
// because the focus checks depend on that. tab() and mnemonic() then take their answers from Qt's
// own focus and mnemonic rules.
class SettingsKeyboardTest : public ::testing::Test, public SettingsAppFixture {
 protected:
  SettingsWindow& open(const QString& tab) {
    notifier->status = Notifier::Authorization::denied;  // the no-notifications note shows
    launch();
    // launch() creates the controller that chair() dereferences, so the chair can be filled only
    // after it; doing so before openSettings() lets the window open with the chair already there.
    chair().chairs = {{"0A1B2C3D-4E5F6071-8293A4B5", "Office", "Office", true, "2.4.1"}};
    chair().chairStatus = ChairStatus::Kind::needsKeys;
    app->openSettings(tab);
    SettingsWindow& window = app->settingsPresenter()->window();
    window.activateWindow();
    // Activation arrives through the event loop, so it has to be waited for. An ASSERT cannot be
    // used here, since it needs a function that returns void.
    EXPECT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &window; }));
    return window;
  }

  // The widget that has the keyboard after Tab.
  static QWidget* tab() {
    // The key goes to whatever has the focus now, so a caller must first put the focus somewhere.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
  }

  // The letter a text answers to ("" without a mnemonic).
  static QString mnemonic(const QString& text) {
    // "&Left / right" gives the sequence Alt+L, whose last character, lowered, is "l".
    return QKeySequence::mnemonic(text).toString().right(1).toLower();
  }
};

TEST_F(SettingsKeyboardTest, TabWalksTheGeneralTabAsItReads) {
  SettingsWindow& window = open(QStringLiteral("General"));
  GeneralTab& general = app->settingsPresenter()->generalTab();
  ASSERT_TRUE(general.noNotificationsNote().isVisibleTo(&general));
  window.tabBar().setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), &window.tabBar());

  std::vector<QString> walked;
  // Four presses visit the page's controls and the fifth comes back to the tab bar, which is no
  // button and has no object name, hence the empty last entry. The empty string alone could be
  // another unnamed widget, so the focus is also compared with the bar itself.
  for (int i = 0; i < 5; ++i) {
    QWidget* next = tab();
    ASSERT_NE(next, nullptr);
    const auto* button = qobject_cast<QAbstractButton*>(next);
    walked.push_back(button ? SettingsPage::withoutMnemonic(button->text()) : next->objectName());
  }
  EXPECT_EQ(walked,
            (std::vector<QString>{QStringLiteral("Show in Taskbar"), QStringLiteral("Reminders"),
                                  QStringLiteral("Share Usage Statistics"),
                                  QStringLiteral("How to Use\u2026"), QString()}));
  EXPECT_EQ(QApplication::focusWidget(), &window.tabBar()) << "and round to the tabs";
}

TEST_F(SettingsKeyboardTest, EveryControlWithATextHasAMnemonicOfItsOwn) {
  SettingsWindow& window = open(QStringLiteral("Wi-Fi"));
  QStringList tabs;
  for (int i = 0; i < window.tabBar().count(); ++i) {
    tabs << mnemonic(window.tabBar().tabText(i));
  }
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("s"), QStringLiteral("z"), QStringLiteral("o"),
                               QStringLiteral("w"), QStringLiteral("g")}));

  for (const QString& title : window.tabTitles()) {
    SCOPED_TRACE(title.toStdString());
    window.selectTab(title);
    QWidget* page = nullptr;
    for (QWidget* candidate : window.findChildren<QWidget*>()) {
      if (candidate->isVisible() && candidate->parentWidget() &&
          candidate->parentWidget()->inherits("QStackedWidget")) {
        // A stacked widget shows just its current page, so a visible direct child of one is the
        // page of the selected tab.
        page = candidate;
      }
    }
    ASSERT_NE(page, nullptr);
    // The list starts again from the tabs' letters for each page: two pages may share a letter,
    // but none may take s, z, o, w or g.
    QStringList taken = tabs;
    int controls = 0;
    auto claim = [&](const QString& text) {
      ++controls;
      const QString key = mnemonic(text);
      EXPECT_FALSE(key.isEmpty()) << text.toStdString() << " has no mnemonic";
      EXPECT_FALSE(taken.contains(key)) << text.toStdString() << " repeats " << key.toStdString();
      taken << key;
    };
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
      // A segment is reached through its row's label.
      if (!qobject_cast<SegmentButton*>(button) && !button->text().isEmpty()) {
        claim(button->text());
      }
    }
    for (QLabel* label : page->findChildren<QLabel*>()) {
      if (label->buddy()) {
        claim(label->text());
      }
    }
    // Without a minimum, a page on which the searches found nothing would pass unnoticed.
    EXPECT_GE(controls, 3);
  }
}

TEST_F(SettingsKeyboardTest, ARowLabelsMnemonicReachesItsChoiceWithoutChangingIt) {
  SettingsWindow& window = open(QStringLiteral("Scroll"));
  ScrollEdgePanel& panel = app->settingsPresenter()->panel();
  // With the second segment chosen, focus on segment 1 shows that the mnemonic goes to the current
  // choice and not simply to the first segment.
  panel.setSideSki(true);  // "Ski" is chosen
  QLabel* row = nullptr;
  for (QLabel* label : panel.findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("&Left / right")) {
      row = label;
    }
  }
  ASSERT_NE(row, nullptr);
  QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), panel.sideControl().segments()[1]);
  EXPECT_EQ(panel.sideControl().currentIndex(), 1);
  EXPECT_FALSE(stored().has("sideSki")) << "nothing was picked";
}

}  // namespace
}  // namespace oskavel::test

/*
 * Checks the window that stands in when there is no tray, setting a WindowStatusItem up through
 * its setters and reading the outcome from its real window and button. The constructor's flag and
 * setShowInTaskbar both end in the Qt::Tool window flag, which is what the second test reads.
 */
#include "app/QtStatusItems.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>

#include "app/OskavelMark.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

class QtStatusItemsTest : public ::testing::Test {
 protected:
};

TEST_F(QtStatusItemsTest, WithoutATrayAWindowHoldsTheMenuOnAButton) {
  WindowStatusItem item(false);
  QMenu menu;
  menu.addAction(QStringLiteral("Quit Oskavel"));
  item.setMenu(&menu);
  item.setImage(OskavelMark::templateImage());
  item.setToolTip(QStringLiteral("Oskavel: connected"));
  EXPECT_TRUE(item.window().isVisible());
  EXPECT_EQ(item.button().toolTip(), QStringLiteral("Oskavel: connected"));
  EXPECT_EQ(item.button().iconSize(), QSize(20, 22));

  item.button().click();
  EXPECT_TRUE(spinUntil([&] { return menu.isVisible(); })) << "the button opens the menu";
  menu.hide();
  // The title goes in front of the application's name instead of replacing it, so the button still
  // says whose it is.
  item.setTitle(QStringLiteral("\u21BA"));
  EXPECT_EQ(item.button().text(), QStringLiteral("\u21BA Oskavel"));
}

TEST_F(QtStatusItemsTest, ShowInDockDecidesWhetherTheWindowIsInTheTaskbar) {
  WindowStatusItem hidden(false);
  EXPECT_TRUE(hidden.window().windowFlags().testFlag(Qt::Tool));
  WindowStatusItem shown(true);
  EXPECT_FALSE(shown.window().windowFlags().testFlag(Qt::Tool));
  // QWidget::setWindowFlags hides the widget it changes, so visibility is checked again after the
  // switch.
  shown.setShowInTaskbar(false);
  EXPECT_TRUE(shown.window().windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(shown.window().isVisible()) << "it stays on screen";
}

}  // namespace
}  // namespace oskavel

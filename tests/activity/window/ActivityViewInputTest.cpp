// The Activity view from the keyboard, the pointer and a screen reader.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include "activity/window/Bars.h"
#include "activity/window/CalibrationSection.h"
#include "activity/window/ChartSection.h"
#include "activity/window/PhonesSection.h"
#include "activity/window/ViewStates.h"
#include "ui/ActivityLabel.h"
#include "ui/SegmentedControl.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ActivityViewInputTest : public ::testing::Test, public ViewStates {
 protected:
  void SetUp() override {
    thirtyDays();
    chair.running = true;
    open();
    QApplication::setActiveWindow(window.get());
    view = &window->view();
    bars = view->chart()->bars();
  }

  ActivityView* view = nullptr;
  Bars* bars = nullptr;
};

TEST_F(ActivityViewInputTest, TabFollowsReadingOrder) {
  PhonesSection& section = *view->phones();
  SegmentedControl& metric = *view->chart()->metricPicker();
  // Tab stops once in each choice, on its chosen segment; rows made after the first
  // refresh still come in their place, before the button.
  const std::vector<QWidget*> expected = {
      metric.segments()[0],
      view->chart()->rangePicker()->segments()[0],
      bars,
      view->calibration()->startButton(),
      section.rows()[0]->forgetButton(),
      section.rows()[1]->forgetButton(),
      section.pairButton(),
  };
  expected.front()->setFocus();
  std::vector<QWidget*> visited{QApplication::focusWidget()};
  for (size_t i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, expected);

  // The arrow keys choose within a choice.
  metric.segments()[0]->setFocus();
  QTest::keyClick(metric.segments()[0], Qt::Key_Right);
  EXPECT_EQ(window->model().metric(), ActivityModel::Metric::minutes);
  EXPECT_EQ(QApplication::focusWidget(), metric.segments()[1]);
}

TEST_F(ActivityViewInputTest, EscapeClosesThePairingCodeThenTheWindow) {
  view->phones()->pairButton()->click();
  ASSERT_TRUE(window->model().code());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->model().code());
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->reloadTimerRunning());
}

TEST_F(ActivityViewInputTest, ArrowKeysWalkTheBarsAndTheCaptionFollows) {
  bars->setFocus();
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 7,200"_s) << "focus starts on today";
  QTest::keyClick(bars, Qt::Key_Home);
  EXPECT_EQ(bars->caption(), u"Thu, 20 Feb: 1,829"_s);
  QTest::keyClick(bars, Qt::Key_Right);
  EXPECT_EQ(bars->caption(), u"Fri, 21 Feb: 1,104"_s);
  bars->clearFocus();
  EXPECT_EQ(bars->caption(), u"Max 7,200"_s);
}

TEST_F(ActivityViewInputTest, HoverNamesTheDayAndSurvivesAReload) {
  window->model().setRange(30);
  const std::string restDay = bars->days()[4].day;
  QTest::mouseMove(bars, bars->columnRect(4).center().toPoint());
  ASSERT_EQ(bars->hover(), restDay);
  EXPECT_EQ(bars->caption(), u"Sat, 8 Feb: rest day"_s);
  window->refresh();
  EXPECT_EQ(bars->hover(), restDay) << "a reload keeps the hover";

  // Another bar straight away keeps the new one; the gap between bars clears it.
  QTest::mouseMove(bars, bars->columnRect(29).center().toPoint());
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 7,200"_s);
  const QRectF a = bars->columnRect(28);
  QTest::mouseMove(bars,
                   QPoint(static_cast<int>(a.right() + 1.5), static_cast<int>(a.center().y())));
  EXPECT_EQ(bars->caption(), u"Max 7,200"_s);

  // The metric recolours the chart and speaks in minutes.
  QTest::mouseMove(bars, bars->columnRect(29).center().toPoint());
  view->chart()->metricPicker()->segments()[1]->click();
  EXPECT_EQ(bars->color(), ActivityStyle::Tone::accent);
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 1 h 15 min"_s);
  // A range without the hovered day shows the "Max" caption.
  QTest::mouseMove(bars, bars->columnRect(4).center().toPoint());
  view->chart()->rangePicker()->segments()[0]->click();
  EXPECT_EQ(window->model().range(), 14);
  EXPECT_EQ(bars->days().size(), 14u);
  EXPECT_EQ(bars->caption().left(4), u"Max "_s);
}

TEST_F(ActivityViewInputTest, ScreenReadersReadTilesGoalAndBars) {
  QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(view->todayRow()->tiles()[0]);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->text(QAccessible::Name), u"steps \u00B7 5.04 km"_s);
  EXPECT_EQ(tile->text(QAccessible::Value), u"7,200"_s);

  QAccessibleInterface* goal = QAccessible::queryAccessibleInterface(view->todayRow()->goalBar());
  ASSERT_TRUE(goal);
  EXPECT_EQ(goal->role(), QAccessible::ProgressBar);
  EXPECT_EQ(goal->text(QAccessible::Value), u"15 min to go"_s);
  ASSERT_TRUE(goal->valueInterface());
  EXPECT_NEAR(goal->valueInterface()->currentValue().toDouble(), 60, 0.01);

  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(bars);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->role(), QAccessible::Chart);
  EXPECT_EQ(chart->text(QAccessible::Name), u"Steps, last 14 days"_s);
  ASSERT_EQ(chart->childCount(), 14);
  QAccessibleInterface* today = chart->child(13);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->text(QAccessible::Name), u"Wed, 5 Mar"_s);
  EXPECT_EQ(today->text(QAccessible::Value), u"7,200"_s);
  EXPECT_EQ(chart->indexOfChild(today), 13);
  EXPECT_EQ(today->parent(), chart);
  EXPECT_TRUE(today->rect().isValid());
}

}  // namespace
}  // namespace oskavel::test

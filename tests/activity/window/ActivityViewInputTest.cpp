// The Activity view from the keyboard, the pointer and a screen reader.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "activity/window/Bars.h"
#include "activity/window/CalibrationSection.h"
#include "activity/window/ChartSection.h"
#include "activity/window/PhonesSection.h"
#include "activity/window/RenderTools.h"
#include "activity/window/ViewStates.h"
#include "ui/ActivityLabel.h"
#include "ui/SegmentedControl.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives a shown Activity window with key presses, mouse events and accessibility calls, and
// checks where the focus lands, what the chart's caption says and what the model then holds. SetUp
// fills the sources before it opens the window, because the view shows what the first read finds.
// The window is then made active, as QApplication::focusWidget() answers only for the active
// window. The view and bars pointers are borrowed from the window and last only as long as it
// does.
class ActivityViewInputTest : public ::testing::Test, public ViewStates {
 protected:
  void SetUp() override {
    thirtyDays();
    // The start button is disabled while the chair is not running, and Tab skips a disabled
    // button.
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

TEST_F(ActivityViewInputTest, StartCalibrationAndPairKeepTheUsersPlace) {
  CalibrationSection& calibration = *view->calibration();
  PhonesSection& phoneList = *view->phones();
  // The two entries cover both kinds of input: calibration is started with the mouse, pairing with
  // the space bar. In each, the pressed button hides and something it opened takes the focus.
  const struct {
    const char* what;
    QAbstractButton* press;
    bool byMouse;
    QWidget* opened;  // takes the focus
    QWidget* box;     // shows whole
  } cases[] = {
      {"calibration", calibration.startButton(), true, calibration.cancelButton(),
       calibration.runningRow()},
      {"pairing", phoneList.pairButton(), false, phoneList.codeBox()->code(), phoneList.codeBox()},
  };
  const auto showsWhole = [&](QWidget* part) {
    QApplication::processEvents();
    // The rectangle is in viewport coordinates, so the scroll position counts. QRect::bottom() is
    // the last row inside, which is why it must be less than the height: a part 40 high at the top
    // ends at 39. Pending events run first, or a layout or scroll still on its way would be
    // missed.
    const QRect r(part->mapTo(view->viewport(), QPoint(0, 0)), part->size());
    return r.top() >= 0 && r.bottom() < view->viewport()->height();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    view->ensureWidgetVisible(c.press);
    QApplication::processEvents();
    if (c.byMouse) {
      QTest::mouseClick(c.press, Qt::LeftButton);
    } else {
      c.press->setFocus(Qt::TabFocusReason);
      QTest::keyClick(c.press, Qt::Key_Space);
    }
    // Hiding a focused widget makes Qt hand the focus on along the Tab order, so the view has to
    // place it itself.
    EXPECT_FALSE(shown(c.press));
    EXPECT_EQ(QApplication::focusWidget(), c.opened);
    EXPECT_TRUE(showsWhole(c.box));
    saveRender(*window, QStringLiteral("activity-opened-") + QString::fromLatin1(c.what));
    // Escape ends what was opened; the keyboard is back on the button, in view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(shown(c.press));
    EXPECT_EQ(QApplication::focusWidget(), c.press);
    EXPECT_TRUE(showsWhole(c.press));
  }
  // Pairing adds nothing here, as it goes to the phones and not to the chair; the cancel comes
  // from Escape in the first case.
  EXPECT_EQ(chair.calls, (std::vector<std::string>{"startCalibration", "cancelCalibration"}));
}

TEST_F(ActivityViewInputTest, EscapeClosesThePairingCodeThenTheWindow) {
  view->phones()->pairButton()->click();
  ASSERT_TRUE(window->model().code());
  // Escape goes to the window itself and not to the focused part. It takes an open code first, and
  // only without one does it close the window, which also stops the reload timer.
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->model().code());
  EXPECT_TRUE(window->isVisible());
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->reloadTimerRunning());
}

TEST_F(ActivityViewInputTest, ArrowKeysWalkTheBarsAndTheCaptionFollows) {
  // The range is 14 days, so Home lands on 20 February, 13 days before today, and Right goes one
  // day on. Without focus the caption returns to the largest value.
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
  // Copied, because the day is compared again after a refresh that may replace the bars' list.
  // With 30 days the first bar is 4 February, so index 4 is the 8th.
  const std::string restDay = bars->days()[4].day;
  QTest::mouseMove(bars, bars->columnRect(4).center().toPoint());
  ASSERT_EQ(bars->hover(), restDay);
  EXPECT_EQ(bars->caption(), u"Sat, 8 Feb: rest day"_s);
  window->refresh();
  EXPECT_EQ(bars->hover(), restDay) << "a reload keeps the hover";

  // Another bar straight away keeps the new one; the gap between bars clears it.
  QTest::mouseMove(bars, bars->columnRect(29).center().toPoint());
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 7,200"_s);
  // Columns of the 30-day chart are at least 2 apart. Cutting right + 1.5 to a whole number gives
  // a point more than 0.5 and at most 1.5 past the edge, which is inside the gap.
  const QRectF a = bars->columnRect(28);
  QTest::mouseMove(bars,
                   QPoint(static_cast<int>(a.right() + 1.5), static_cast<int>(a.center().y())));
  EXPECT_EQ(bars->caption(), u"Max 7,200"_s);

  // The metric recolours the chart and speaks in minutes.
  QTest::mouseMove(bars, bars->columnRect(29).center().toPoint());
  // click() moves no pointer, so the hover stays on today while its caption turns from steps to 75
  // minutes.
  view->chart()->metricPicker()->segments()[1]->click();
  EXPECT_EQ(bars->color(), ActivityStyle::Tone::accent);
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 1 h 15 min"_s);
  // A range without the hovered day shows the "Max" caption.
  QTest::mouseMove(bars, bars->columnRect(4).center().toPoint());
  // The hovered bar is 8 February, and the 14-day range starts on the 20th, so the chart no longer
  // has that day.
  view->chart()->rangePicker()->segments()[0]->click();
  EXPECT_EQ(window->model().range(), 14);
  EXPECT_EQ(bars->days().size(), 14u);
  EXPECT_EQ(bars->caption().left(4), u"Max "_s);
}

TEST_F(ActivityViewInputTest, LeavingTheChartBringsBackTheMaxCaptionAfterAClickToo) {
  // Fourteen bars begin at 20 February, so index 10 is 2 March.
  const QPoint sunday = bars->columnRect(10).center().toPoint();
  QTest::mouseMove(bars, sunday);
  QTest::mouseClick(bars, Qt::LeftButton, {}, sunday);
  EXPECT_TRUE(bars->caption().startsWith(u"Sun, 2 Mar: "_s)) << bars->caption().toStdString();
  EXPECT_FALSE(bars->hasFocus()) << "a click points at a bar, it does not take the keys";
  QTest::mouseMove(view->chart()->title(), QPoint(2, 2));
  EXPECT_EQ(bars->caption(), u"Max 7,200"_s);
  EXPECT_FALSE(bars->hover());
  EXPECT_FALSE(bars->showsKeyboardChoice());

  // The keyboard's choice stays while the keys are used; once the pointer has been over
  // the chart, leaving the window clears it as well.
  bars->setFocus(Qt::TabFocusReason);
  QTest::keyClick(bars, Qt::Key_Left);
  EXPECT_EQ(bars->caption(), u"Tue, 4 Mar: 1,431"_s);
  EXPECT_TRUE(bars->showsKeyboardChoice());
  QTest::mouseMove(bars, sunday);
  EXPECT_FALSE(bars->showsKeyboardChoice()) << "the pointer took over";
  // Sent to the native window, as when the pointer leaves it altogether; a move within the window
  // would only repeat the case of leaving the chart.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(window->windowHandle(), &leave);
  EXPECT_EQ(bars->caption(), u"Max 7,200"_s);
  EXPECT_TRUE(bars->hasFocus());
  QTest::keyClick(bars, Qt::Key_End);
  EXPECT_EQ(bars->caption(), u"Wed, 5 Mar: 7,200"_s);
  EXPECT_TRUE(bars->showsKeyboardChoice());
}

TEST_F(ActivityViewInputTest, ScreenReadersChooseASegmentAsAClickDoes) {
  ChartSection& chart = *view->chart();
  // The order counts: steps is the metric at the start, so choosing it proves something only after
  // the first case has switched to minutes. The predicates read the live model and chart, so they
  // can be asked again after a refresh.
  const struct {
    SegmentedControl* picker;
    int segment;
    std::function<bool()> chosen;
  } cases[] = {
      {chart.metricPicker(), 1,
       [&] {
         return window->model().metric() == ActivityModel::Metric::minutes &&
                bars->color() == ActivityStyle::Tone::accent;
       }},
      {chart.rangePicker(), 1,
       [&] { return window->model().range() == 30 && bars->days().size() == 30; }},
      {chart.metricPicker(), 0,
       [&] { return window->model().metric() == ActivityModel::Metric::steps; }},
  };
  for (const auto& c : cases) {
    SegmentButton* segment = c.picker->segments()[static_cast<size_t>(c.segment)];
    SCOPED_TRACE(segment->text().toStdString());
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(segment);
    ASSERT_TRUE(button && button->actionInterface());
    EXPECT_EQ(button->role(), QAccessible::RadioButton);
    EXPECT_EQ(button->text(QAccessible::Name), segment->text());
    const QStringList actions = button->actionInterface()->actionNames();
    // A segment offers a press like a plain button; a toggle would suggest that using it again
    // switches the choice off.
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(actions.contains(QAccessibleActionInterface::toggleAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(c.chosen());
    window->refresh();  // a reload keeps the choice: it is the model's
    EXPECT_TRUE(c.chosen());
    EXPECT_TRUE(button->state().checked);
    EXPECT_EQ(c.picker->currentIndex(), c.segment);
  }
}

TEST_F(ActivityViewInputTest, ScreenReadersReadTilesGoalAndBars) {
  QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(view->todayRow()->tiles()[0]);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->text(QAccessible::Name), u"7,200 steps \u00B7 5.04\u00A0km"_s);
  EXPECT_EQ(tile->text(QAccessible::Value), u"7,200"_s);
  const QString names[] = {u"1 h 15 min moving"_s, u"Play an Oskavel game"_s, u"20 days streak"_s};
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(view->todayRow()->tiles()[i + 1])
                  ->text(QAccessible::Name),
              names[i]);
  }

  QAccessibleInterface* goal = QAccessible::queryAccessibleInterface(view->todayRow()->goalBar());
  ASSERT_TRUE(goal);
  EXPECT_EQ(goal->role(), QAccessible::ProgressBar);
  // Today's 75 minutes fill the 30-minute goal twice and leave 15, so 15 are still to go. An empty
  // bar stands at 20 %, and half of the other 80 makes 20 + 40 = 60.
  EXPECT_EQ(goal->text(QAccessible::Value), u"15 min to go"_s);
  ASSERT_TRUE(goal->valueInterface());
  EXPECT_NEAR(goal->valueInterface()->currentValue().toDouble(), 60, 0.01);

  QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(bars);
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->role(), QAccessible::Chart);
  EXPECT_EQ(chart->text(QAccessible::Name), u"Steps, last 14 days"_s);
  ASSERT_EQ(chart->childCount(), 14);
  // The children run from the oldest day to today, so the last index is 13. Child and chart must
  // lead to each other, by parent() and by indexOfChild(), for a reader to move between them.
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

// The Activity view rendered offscreen in each of its states: the texts it shows and
// facts of its geometry, with the pictures written to the build folder for review.
#include "activity/window/ActivityView.h"

#include <gtest/gtest.h>

#include "support/qt/DefaultLocale.h"
#include "support/qt/QtPrinters.h"
#include "support/qt/SpinUntil.h"

#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "activity/window/Bars.h"
#include "activity/window/CalibrationSection.h"
#include "activity/window/ChartSection.h"
#include "activity/window/Glyph.h"
#include "activity/window/PhonesSection.h"
#include "activity/window/RenderTools.h"
#include "activity/window/SessionsList.h"
#include "activity/window/ViewStates.h"
#include "ui/ActivityLabel.h"
#include "ui/ScreenFit.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Opens the Activity window on prepared data and checks its texts, tones and positions in states
// from no data to a dark palette. A test sets up the fixture's sources, calls open(), and may then
// change the model, the clock or the window's size. Qt queues layout work, so settle() runs after
// such a change and before positions are measured or a picture is taken. The pictures from
// render() are for a person to look at; the checks here read the widgets themselves.
class ActivityViewTest : public ::testing::Test, public ViewStates {
 protected:
  // Writes the window as it opens and the whole scrolled content.
  void render(const QString& name) {
    saveRender(*window, name);
    saveRender(*window->view().content(), name + QStringLiteral("-full"));
  }

  // The tiles are read in row order, so one comparison covers the value, caption and tone of the
  // whole row and its order as well.
  std::vector<StatTile::Stat> stats() {
    std::vector<StatTile::Stat> all;
    for (StatTile* tile : window->view().todayRow()->tiles()) {
      all.push_back(tile->stat());
    }
    return all;
  }

  // Rectangles of widgets with different parents can be compared only in the coordinates of a
  // common ancestor. mapTo() requires that ancestor to be a parent of the widget, near or far.
  static QRect in(const QWidget* widget, const QWidget* ancestor) {
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
  }
};

using Tone = ActivityStyle::Tone;

TEST_F(ActivityViewTest, NoData) {
  phones.listening = false;
  ActivityView& view = open().view();
  render(QStringLiteral("activity-no-data"));

  EXPECT_EQ(stats(), (std::vector<StatTile::Stat>{
                         {u"Ready"_s, u"steps count as you move"_s, Tone::cool},
                         {u"30 min"_s, u"to today's goal"_s, Tone::accent},
                         {u"Play"_s, u"an Oskavel game"_s, Tone::secondary},
                         {u"Day 1"_s, u"start a streak today"_s, Tone::secondary},
                     }));
  GoalBar& goal = *view.todayRow()->goalBar();
  EXPECT_EQ(GoalBar::title(goal.goal()), u"Daily goal: 30 min moving"_s);
  // With no movement the bar already stands at 20 %, and the filled part is drawn to match, at 0.2
  // of the full width.
  EXPECT_EQ(GoalBar::detail(goal.goal()), u"20%"_s);
  EXPECT_NEAR(goal.fillRect().width(), goal.barRect().width() * 0.2, 0.01);

  Bars& bars = *view.chart()->bars();
  ASSERT_EQ(bars.days().size(), 14u);
  // A day at zero still draws a bar 3 high instead of vanishing, and the caption names 1, not 0,
  // as the top of an empty chart.
  for (size_t i = 0; i < bars.days().size(); ++i) {
    EXPECT_DOUBLE_EQ(bars.barRect(i).height(), 3);
  }
  EXPECT_EQ(bars.caption(), u"Max 1"_s);
  EXPECT_EQ(view.chart()->title()->text(), u"Last 14 days"_s);

  EXPECT_TRUE(shown(view.sessionsList()->emptyText()));
  EXPECT_EQ(view.sessionsList()->emptyText()->text(),
            u"Sit on Oskavel and your sessions show up here."_s);
  EXPECT_TRUE(view.sessionsList()->rows().empty());
  EXPECT_TRUE(shown(view.phones()->offlineNote()));
  EXPECT_EQ(view.phones()->pairButton()->text(), u"Pair iPhone\u2026"_s);
  CalibrationSection& calibration = *view.calibration();
  // The chair is not running, so the button is disabled and a hint shows; the result warns that a
  // default is in use.
  EXPECT_FALSE(calibration.startButton()->isEnabled());
  EXPECT_TRUE(shown(calibration.connectHint()));
  EXPECT_EQ(calibration.result()->text(), u"Not calibrated yet: using a rough default."_s);
  EXPECT_EQ(calibration.result()->tone(), Tone::warning);
  EXPECT_FALSE(shown(view.friendsPlace()));
  EXPECT_TRUE(view.friendsPlace()->findChildren<QWidget*>().isEmpty()) << "no mock-up";

  // The four tiles share one row, one height and one width, inside the padding.
  const auto& tiles = view.todayRow()->tiles();
  const QRect first = in(tiles[0], view.content());
  for (StatTile* tile : tiles) {
    const QRect r = in(tile, view.content());
    EXPECT_EQ(r.top(), first.top());
    EXPECT_EQ(r.height(), first.height());
    // A width that four tiles cannot share evenly leaves them a point apart, hence the tolerance
    // of 1, which top and height do not need.
    EXPECT_NEAR(r.width(), first.width(), 1);
  }
  EXPECT_EQ(first.left(), ActivityView::padding);
  // QRect::right() is the last column inside, so + 1 turns it into the outer edge. The bottom() of
  // the sections below needs the same: a section 100 high at 0 has bottom 99, and the next one
  // starts at 99 + 1 + 22 = 122.
  EXPECT_EQ(in(tiles[3], view.content()).right() + 1,
            view.content()->width() - ActivityView::padding);
  // Sections follow one another 22 points apart, the friends' place taking none.
  const QWidget* sections[] = {view.todayRow(), view.chart(), view.calibration(),
                               view.sessionsList(), view.phones()};
  for (size_t i = 1; i < std::size(sections); ++i) {
    EXPECT_EQ(in(sections[i], view.content()).top(),
              in(sections[i - 1], view.content()).bottom() + 1 + ActivityView::sectionSpacing);
  }
  EXPECT_EQ(window->windowTitle(), u"Oskavel Activity"_s);
  EXPECT_EQ(window->size(), QSize(560, 640));
  EXPECT_EQ(window->minimumSize(), QSize(480, 520));
}

TEST_F(ActivityViewTest, OneDay) {
  oneDay();
  ActivityView& view = open().view();
  render(QStringLiteral("activity-one-day"));

  EXPECT_EQ(stats(), (std::vector<StatTile::Stat>{
                         {u"1,500"_s, u"steps \u00B7 1.2\u00A0km"_s, Tone::cool},
                         {u"25 min"_s, u"moving"_s, Tone::accent},
                         {u"Play"_s, u"an Oskavel game"_s, Tone::secondary},
                         {u"1"_s, u"day streak"_s, Tone::secondary},
                     }));
  EXPECT_EQ(GoalBar::detail(view.todayRow()->goalBar()->goal()), u"5 min to go"_s);

  const auto rows = view.sessionsList()->rows();
  ASSERT_EQ(rows.size(), 1u) << "the 20 s session is not listed";
  EXPECT_EQ(rows[0]->range()->text(), u"Wed, 5 Mar, 09:00\u201309:24"_s);
  EXPECT_EQ(rows[0]->moving()->text(), u"25 min moving"_s);
  EXPECT_EQ(rows[0]->steps()->text(), u"1,500 steps"_s);
  // The time column has a fixed width, so what follows it lines up from row to row whatever the
  // text.
  EXPECT_EQ(rows[0]->range()->width(), SessionRow::rangeWidth);
  EXPECT_FALSE(shown(view.sessionsList()->emptyText()));

  Bars& bars = *view.chart()->bars();
  // Heights are relative to the highest day shown: today, at index 13, takes the full area, and
  // yesterday without steps keeps the stub.
  EXPECT_DOUBLE_EQ(bars.barRect(13).height(), bars.barArea().height()) << "the top fills the area";
  EXPECT_DOUBLE_EQ(bars.barRect(12).height(), 3);
  EXPECT_EQ(bars.caption(), u"Max 1,500"_s);
}

TEST_F(ActivityViewTest, ThirtyDaysWithAGoalStreak) {
  thirtyDays();
  ActivityView& view = open().view();
  window->model().setRange(30);
  settle();
  render(QStringLiteral("activity-30-days"));

  const auto all = stats();
  EXPECT_EQ(all[1].value, u"1 h 15 min"_s);
  EXPECT_EQ(all[3], (StatTile::Stat{u"20"_s, u"days streak"_s, Tone::secondary}));
  const DailyGoal& goal = view.todayRow()->goalBar()->goal();
  // 75 minutes hold the 30-minute goal twice, and the third round stands at 15 of 30.
  EXPECT_EQ(GoalBar::title(goal), u"Goal reached 2\u00D7! Next 30 min"_s);
  EXPECT_EQ(GoalBar::detail(goal), u"15 min to go"_s);
  EXPECT_EQ(view.chart()->title()->text(), u"Last 30 days"_s);
  Bars& bars = *view.chart()->bars();
  ASSERT_EQ(bars.days().size(), 30u);
  for (size_t i = 1; i < 30; ++i) {
    // Each column is compared with the one to its left, so i starts at 1. The gap of 2 is also the
    // space the pointer crosses when the hover clears between two bars.
    EXPECT_GE(bars.columnRect(i).left() - bars.columnRect(i - 1).right(), 2) << i;
  }
  // Index 29 is today, so index 2 is 27 days back; 1200 s are 20 minutes.
  EXPECT_EQ(bars.days()[2].moving, 1200) << "27 days ago comes from the usage history";
  EXPECT_EQ(view.sessionsList()->rows().size(), 14u);

  const auto phoneRows = view.phones()->rows();
  ASSERT_EQ(phoneRows.size(), 2u);
  EXPECT_EQ(phoneRows[0]->name()->text(), u"Anna's iPhone"_s);
  EXPECT_EQ(phoneRows[0]->status()->text(), u"Synced 5 minutes ago"_s);
  EXPECT_EQ(phoneRows[0]->glyph()->tone(), Tone::accent);
  EXPECT_EQ(phoneRows[1]->status()->text(), u"Not synced yet"_s);
  EXPECT_EQ(phoneRows[1]->glyph()->tone(), Tone::secondary);
  EXPECT_EQ(view.phones()->pairButton()->text(), u"Pair Another iPhone\u2026"_s);
  EXPECT_FALSE(shown(view.phones()->offlineNote()));
}

TEST_F(ActivityViewTest, PairingOpen) {
  thirtyDays();
  ActivityView& view = open().view();
  view.phones()->pairButton()->click();
  settle();
  view.ensureWidgetVisible(view.phones()->codeBox());
  render(QStringLiteral("activity-pairing"));

  PairingCodeBox& box = *view.phones()->codeBox();
  EXPECT_TRUE(shown(&box));
  EXPECT_FALSE(shown(view.phones()->pairButton()));
  EXPECT_EQ(box.instruction()->text(),
            u"In Oskavel on your iPhone, choose this computer and type:"_s);
  EXPECT_EQ(box.code()->text(), u"042 917"_s);
  EXPECT_EQ(box.expiry()->text(), u"Expires in 5 minutes"_s);
  EXPECT_GE(box.code()->height(), 2 * box.expiry()->height()) << "the code stands out";
  // The countdown rounds up: never less time than is left, never "0 seconds". It
  // counts by itself; a reload that finds the same code redraws nothing.
  offset = 0.5;
  // 299.5 s are left, which round up to five whole minutes rather than down to four.
  window->refresh();
  EXPECT_EQ(box.expiry()->text(), u"Expires in 5 minutes"_s);
  offset = 299.5;
  // Half a second is left, shown as 1 second. No refresh() is called: the box must pick up the new
  // time by itself, so the test runs the event loop until it does.
  EXPECT_TRUE(spinUntil([&] { return box.expiry()->text() == u"Expires in 1 second"_s; }))
      << box.expiry()->text().toStdString();
  offset = 0;
  window->refresh();

  box.cancelButton()->click();
  EXPECT_FALSE(shown(&box));
  EXPECT_TRUE(shown(view.phones()->pairButton()));
}

TEST_F(ActivityViewTest, Calibrating) {
  oneDay();
  chair.running = true;
  ActivityView& view = open().view();
  view.calibration()->startButton()->click();
  // The run starts before the clock moves on. After 47.7 of 60 s, 12.3 are left, which round up to
  // 13; the 4.2 m of travel show as 4.
  offset = 47.7;
  chair.rawMeters = 4.2;
  window->refresh();
  settle();
  view.ensureWidgetVisible(view.calibration());
  render(QStringLiteral("activity-calibrating"));

  CalibrationSection& c = *view.calibration();
  EXPECT_TRUE(shown(c.runningRow()));
  EXPECT_FALSE(shown(c.idleRow()));
  EXPECT_EQ(c.countdown()->text(), u"Keep walking\u2026 13 s"_s);
  EXPECT_EQ(c.travel()->text(), u"4 m of knee travel"_s);
  {
    // Beside "50 cm shells" and a result in centimetres, never feet.
    const DefaultLocale us("en_US");
    window->refresh();
    EXPECT_EQ(c.travel()->text(), u"4 m of knee travel"_s);
  }
  EXPECT_FALSE(shown(c.result()));
  window->model().cancelCalibration();
}

TEST_F(ActivityViewTest, AtTheMinimumSizeNothingIsCut) {
  thirtyDays();  // today's moving time is a long value: "1 h 15 min"
  chair.running = true;
  ActivityView& view = open().view();
  window->resize(window->minimumSize());
  // The states are entered one after the other and not left again: by the pairing case the chart
  // is on 30 days and minutes and the calibration is still running, so the content gets fuller
  // with each step.
  const struct {
    const char* name;
    std::function<void()> enter;
  } states[] = {
      {"activity-minimum-size", [] {}},
      {"activity-minimum-size-30-days-minutes",
       [&] {
         window->model().setRange(30);
         window->model().setMetric(ActivityModel::Metric::minutes);
       }},
      {"activity-minimum-size-calibrating", [&] { view.calibration()->startButton()->click(); }},
      {"activity-minimum-size-pairing", [&] { view.phones()->pairButton()->click(); }},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    state.enter();
    settle();
    render(QString::fromLatin1(state.name));
    // If a state needed more room than the minimum, the layout could enlarge the window, and the
    // checks below would then pass at the wrong size.
    EXPECT_EQ(window->size(), QSize(480, 520));
    EXPECT_EQ(cutParts(view), std::vector<std::string>{});
    EXPECT_LE(view.widget()->width(), view.viewport()->width()) << "no sideways scrolling";
  }
  window->model().cancelCalibration();
}

TEST_F(ActivityViewTest, AWideWindowCentresAColumnOfReadableWidth) {
  thirtyDays();
  ActivityView& view = open().view();
  window->resize(1400, 800);
  settle();
  render(QStringLiteral("activity-wide"));

  for (QWidget* section :
       {static_cast<QWidget*>(view.todayRow()), static_cast<QWidget*>(view.chart()),
        static_cast<QWidget*>(view.phones())}) {
    // Distances are taken in the viewport: the space on the left is left(), the one on the right
    // is width - 1 - right(), because right() is the last column inside. An odd remainder cannot
    // be split evenly, so a difference of 1 is allowed.
    const QRect r(section->mapTo(view.viewport(), QPoint(0, 0)), section->size());
    EXPECT_EQ(r.width(), ActivityView::maximumContentWidth);
    EXPECT_NEAR(r.left(), view.viewport()->width() - 1 - r.right(), 1) << "centred";
  }
  // Back at its first width, the column fills the window within its padding.
  window->resize(ActivityWindow::initialWidth, ActivityWindow::initialHeight);
  settle();
  // At the first width the column's maximum no longer sets the limit, so only the padding on both
  // sides is taken off.
  EXPECT_EQ(view.todayRow()->width(), view.content()->width() - 2 * ActivityView::padding);
}

TEST_F(ActivityViewTest, OpensInsideTheScreenAreaAndSizedToIt) {
  thirtyDays();
  {
    // The reference stays inside this block, because the loop below puts new windows in place of
    // this one and so destroys it.
    ActivityWindow& opened = open();
    const QRect screen = ScreenFit::availableArea(opened);
    EXPECT_TRUE(screen.contains(opened.frameGeometry())) << "as the menu opens it";
  }
  // The first and third areas are 512 and 600 high, less than the 640 of a new window, so it has
  // to shrink. 512 is even below the usual minimum of 520, so the minimum must give way too. The
  // second area starts at x = 1920, which catches a placement that reckons from 0.
  const struct {
    const char* what;
    QRect area;
    bool room;  // the window keeps its first size
  } screens[] = {
      {"1080p at scale 2, under a panel", QRect(0, 28, 960, 512), false},
      {"a second screen on the right", QRect(1920, 0, 1280, 1024), true},
      {"a short wide screen", QRect(0, 0, 1600, 600), false},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.what);
    window = std::make_unique<ActivityWindow>(sources(), ActivityWindow::Options{});
    // Placed before it is shown, so the window appears at its final position and size.
    ScreenFit::place(*window, s.area, true);
    window->show();  // where it was placed: the test's screens are not the platform's
    settle();
    EXPECT_TRUE(s.area.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    EXPECT_EQ(window->size() == QSize(560, 640), s.room);
    EXPECT_LE(window->minimumHeight(), s.area.height());
    EXPECT_EQ(cutParts(window->view()), std::vector<std::string>{}) << "it scrolls instead";
  }
  saveRender(*window, QStringLiteral("activity-short-screen"));
}

TEST_F(ActivityViewTest, DarkPalette) {
  thirtyDays();
  hub.applyCalibration(12, 60);
  chair.running = true;
  const QPalette dark = darkPalette();
  ActivityView& view = open(&dark).view();
  render(QStringLiteral("activity-dark"));

  // Secondary text is light on the dark window, and still set apart from primary text.
  const QColor secondary =
      view.sessionsList()->rows()[0]->moving()->palette().color(QPalette::WindowText);
  const QColor primary =
      view.sessionsList()->rows()[0]->range()->palette().color(QPalette::WindowText);
  // lightnessF() leaves the alpha out, so these are separate rules: the colour itself must be
  // light, and its lower alpha makes it fainter than primary text.
  EXPECT_GT(secondary.lightnessF(), 0.5);
  EXPECT_LT(secondary.alphaF(), primary.alphaF());
  EXPECT_GT(primary.lightnessF(), 0.8);
  // The calibration was applied before the window opened, so the button offers a repeat and the
  // result no longer has the warning tone.
  EXPECT_EQ(view.calibration()->startButton()->text(), u"Calibrate Again\u2026"_s);
  EXPECT_EQ(view.calibration()->result()->tone(), Tone::primary);
  EXPECT_EQ(view.calibration()->result()->text().left(12), u"Calibrated: "_s);
}

}  // namespace
}  // namespace oskavel::test

// The goal bar, the bar chart and the tiles on their own.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QApplication>
#include <QFontMetrics>
#include <string>

#include "activity/format/Fmt.h"
#include "activity/window/Bars.h"
#include "activity/window/GoalBar.h"
#include "activity/window/StatTile.h"
#include "activity/window/TileGrid.h"
#include "activity/window/TodayRow.h"

namespace oskavel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Each 1,800 seconds (30 min) of moving is one round of the goal, and the fill starts each round
// at a fifth of the bar: 0.2 + 0.8 * 450 / 1800 = 0.4. At 1,800 the round starts over at 0.2, and
// 4,500 leaves 900 after two full rounds, so 0.6 again.
TEST(GoalBarTest, TitleDetailAndFillFollowTheMovingTime) {
  const struct {
    double moving;
    const char* title;
    const char* detail;
    double fraction;
  } cases[] = {
      {0, "Daily goal: 30 min moving", "20%", 0.2},
      {450, "Daily goal: 30 min moving", "40%", 0.4},
      {900, "Daily goal: 30 min moving", "15 min to go", 0.6},
      {1770, "Daily goal: 30 min moving", "1 min to go", 0.2 + 0.8 * 1770 / 1800},
      {1800, "Goal reached! Next 30 min", "20%", 0.2},
      {4500, "Goal reached 2\u00D7! Next 30 min", "15 min to go", 0.6},
  };
  GoalBar bar;
  bar.resize(400, bar.sizeHint().height());
  for (const auto& c : cases) {
    bar.setGoal(DailyGoal(c.moving));
    EXPECT_EQ(GoalBar::title(bar.goal()), QString::fromUtf8(c.title)) << c.moving;
    EXPECT_EQ(GoalBar::detail(bar.goal()), QString::fromUtf8(c.detail)) << c.moving;
    // The width is compared with a tolerance because the fraction is multiplied out in floating
    // point here and in the bar.
    EXPECT_NEAR(bar.fillRect().width(), bar.barRect().width() * c.fraction, 0.01) << c.moving;
    EXPECT_EQ(bar.barRect().height(), GoalBar::barHeight);
  }
}

TEST(GoalBarTest, TheFillIsNeverNarrowerThanEightPoints) {
  GoalBar bar;
  // This leaves 30 points for the bar itself. A fifth of that is 6, so the minimum has to take
  // over.
  bar.resize(2 * GoalBar::padding + 30, bar.sizeHint().height());
  bar.setGoal(DailyGoal(0));
  EXPECT_DOUBLE_EQ(bar.fillRect().width(), GoalBar::minimumFill);
}

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override { bars.resize(300, 150); }

  // Puts the values on consecutive days, the first on 1 March 2025. The day key gets a single
  // digit after the "0", so pass at most nine values.
  void show(const std::vector<double>& values, bool minutes = false) {
    std::vector<ChairDay> days;
    for (size_t i = 0; i < values.size(); ++i) {
      ChairDay d;
      d.day = "2025-03-0" + std::to_string(i + 1);
      d.date = Date{1740787200 + static_cast<double>(i) * 86400};  // 1 March 2025 on
      // The steps field carries the plotted number whatever the label says; fractions are cut off.
      d.steps = static_cast<int64_t>(values[i]);
      days.push_back(d);
    }
    // Both lambdas are wrapped in std::function because the two branches of ?: need one common
    // type. Fmt::minutes takes seconds, hence v * 60, so a value of 1 reads "1 min".
    auto label = minutes
                     ? std::function<QString(double)>([](double v) { return Fmt::minutes(v * 60); })
                     : std::function<QString(double)>(
                           [](double v) { return Fmt::integer(static_cast<int64_t>(v)); });
    bars.setDays(
        days, [](const ChairDay& d) { return static_cast<double>(d.steps); },
        ActivityStyle::Tone::cool, label);
  }

  Bars bars;
};

TEST_F(BarsTest, AllZeroDaysDrawFaintStubsUnderMaxOfOne) {
  show({0, 0, 0});
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(bars.barRect(i).height(), Bars::minimumBar);
  }
  // With nothing above zero the scale tops out at 1, so the caption still has a number to show; an
  // empty list of days gives the same.
  EXPECT_EQ(bars.caption(), u"Max 1"_s);
  show({0, 0, 0}, true);
  EXPECT_EQ(bars.caption(), u"Max 1 min"_s);
  show({});
  EXPECT_EQ(bars.caption(), u"Max 1"_s);
}

TEST_F(BarsTest, HeightsScaleToTheTopWithAVisibleMinimum) {
  // 10,000 sets the scale and fills the area, 5,000 gets half. 1 would be a ten-thousandth of the
  // height, so it is raised to the minimum, as is 0.
  show({10000, 5000, 1, 0});
  const double area = bars.barArea().height();
  EXPECT_DOUBLE_EQ(bars.barRect(0).height(), area);
  EXPECT_NEAR(bars.barRect(1).height(), area / 2, 0.01);
  EXPECT_DOUBLE_EQ(bars.barRect(2).height(), Bars::minimumBar) << "a tiny value still shows";
  EXPECT_DOUBLE_EQ(bars.barRect(0).bottom(), bars.barRect(3).bottom()) << "one common bottom";
  // Bars share the width with gaps of a quarter bar's share, at least 2 points.
  const double share = bars.barArea().width() / 4;
  EXPECT_NEAR(bars.columnRect(1).left() - bars.columnRect(0).right(), share * 0.25, 0.01);
  // The last column ends flush with the area, so no gap follows it.
  EXPECT_NEAR(bars.columnRect(3).right(), bars.barArea().right(), 0.01);
}

TEST_F(BarsTest, HoverNamesItsDayUntilItLeavesTheDays) {
  show({0, 1234});
  // The hover is kept as a day key, not as an index, so it can outlive the days it was set for. A
  // value of 0 reads "rest day" instead of a number.
  bars.setHover("2025-03-01");
  EXPECT_EQ(bars.caption(), u"Sat, 1 Mar: rest day"_s);
  bars.setHover("2025-03-02");
  EXPECT_EQ(bars.caption(), u"Sun, 2 Mar: 1,234"_s);
  bars.setHover("2025-02-01");
  EXPECT_EQ(bars.caption(), u"Max 1,234"_s) << "a key no longer among the days";
  bars.setHover(std::nullopt);
  EXPECT_EQ(bars.caption(), u"Max 1,234"_s);
}

TEST(StatTileTest, ACaptionThatWrapsMakesTheTileTaller) {
  StatTile tile;
  tile.setStat({QStringLiteral("25 min"), QStringLiteral("moving"), ActivityStyle::Tone::accent});
  const int oneLine = tile.heightForWidth(400);
  tile.setStat({QStringLiteral("Ready"), QStringLiteral("steps count as you move"),
                ActivityStyle::Tone::cool});
  // The same tile at two widths: the short caption fits on one line at 400, the long one has to
  // wrap at 60.
  EXPECT_GT(tile.heightForWidth(60), oneLine);
}

TEST(TileRowTest, TilesShareOneValueSizeAndTakeMoreLinesRatherThanShrinkTooFar) {
  const struct {
    double moving;  // seconds: the second tile's value
    int width;
    int columns;
    bool full;  // the value type at its full size
  } cases[] = {
      {1500, 900, 4, true},    // "25 min": room to spare
      {1500, 470, 4, false},   // shrunk a little, all four alike
      {1500, 418, 2, true},    // the window's narrowest: two lines at full size
      {38700, 900, 4, true},   // "10 h 45 min"
      {38700, 418, 2, true},   // would shrink too far on one line
      {38700, 150, 1, false},  // narrower than the window ever is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.moving) + " s at " + std::to_string(c.width));
    // A fresh row for each case, so no font size or layout carries over from the width before.
    TodayRow row;
    ChairDay day;
    day.steps = 1500;
    day.meters = 1200;
    day.moving = c.moving;
    const auto stats = TodayRow::stats(day, 3);
    for (size_t i = 0; i < stats.size(); ++i) {
      row.tiles()[i]->setStat(stats[i]);
    }
    // The height has to come from the width, since the width decides how many lines of tiles there
    // are.
    row.resize(c.width, row.heightForWidth(c.width));
    row.show();
    // Lets the pending resize and layout events run; the sizes read below are not settled before
    // that.
    QApplication::processEvents();
    EXPECT_EQ(row.tileGrid()->columnsFor(c.width), c.columns);
    const QFont full = ActivityStyle::value(row.tiles()[0]->font());
    const double size = row.tiles()[0]->valueFont().pointSizeF();
    EXPECT_EQ(size == full.pointSizeF(), c.full) << size;
    EXPECT_GE(size, full.pointSizeF() * StatTile::smallestScale);
    for (const StatTile* tile : row.tiles()) {
      EXPECT_EQ(tile->valueFont().pointSizeF(), size) << "one size for all";
      EXPECT_EQ(tile->height(), row.tiles()[0]->height());
      // The 150 point case is left out, because there the value may stay too wide even at the
      // smallest scale.
      if (c.width >= 418) {
        EXPECT_LE(QFontMetrics(tile->valueFont()).horizontalAdvance(tile->stat().value),
                  tile->width() - 2 * StatTile::padding)
            << tile->stat().value.toStdString();
      }
    }
    // The last tile of the first line: index 3 with four columns, 1 with two, 0 with one.
    // QRect::right() is left + width - 1, hence the - 1 on the other side.
    EXPECT_EQ(row.tiles()[c.columns - 1]->geometry().right(),
              row.tiles()[0]->parentWidget()->width() - 1)
        << "a line ends flush";
  }
}

}  // namespace
}  // namespace oskavel

// The goal bar, the bar chart and the tiles on their own.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QFontMetrics>

#include "activity/format/Fmt.h"
#include "activity/window/Bars.h"
#include "activity/window/GoalBar.h"
#include "activity/window/StatTile.h"

namespace oskavel {
namespace {

using namespace Qt::Literals::StringLiterals;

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
    EXPECT_NEAR(bar.fillRect().width(), bar.barRect().width() * c.fraction, 0.01) << c.moving;
    EXPECT_EQ(bar.barRect().height(), GoalBar::barHeight);
  }
}

TEST(GoalBarTest, TheFillIsNeverNarrowerThanEightPoints) {
  GoalBar bar;
  bar.resize(2 * GoalBar::padding + 30, bar.sizeHint().height());
  bar.setGoal(DailyGoal(0));
  EXPECT_DOUBLE_EQ(bar.fillRect().width(), GoalBar::minimumFill);
}

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override { bars.resize(300, 150); }

  void show(const std::vector<double>& values, bool minutes = false) {
    std::vector<ChairDay> days;
    for (size_t i = 0; i < values.size(); ++i) {
      ChairDay d;
      d.day = "2025-03-0" + std::to_string(i + 1);
      d.date = Date{1740787200 + static_cast<double>(i) * 86400};  // 1 March 2025 on
      d.steps = static_cast<int64_t>(values[i]);
      days.push_back(d);
    }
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
  EXPECT_EQ(bars.caption(), u"Max 1"_s);
  show({0, 0, 0}, true);
  EXPECT_EQ(bars.caption(), u"Max 1 min"_s);
  show({});
  EXPECT_EQ(bars.caption(), u"Max 1"_s);
}

TEST_F(BarsTest, HeightsScaleToTheTopWithAVisibleMinimum) {
  show({10000, 5000, 1, 0});
  const double area = bars.barArea().height();
  EXPECT_DOUBLE_EQ(bars.barRect(0).height(), area);
  EXPECT_NEAR(bars.barRect(1).height(), area / 2, 0.01);
  EXPECT_DOUBLE_EQ(bars.barRect(2).height(), Bars::minimumBar) << "a tiny value still shows";
  EXPECT_DOUBLE_EQ(bars.barRect(0).bottom(), bars.barRect(3).bottom()) << "one common bottom";
  // Bars share the width with gaps of a quarter bar's share, at least 2 points.
  const double share = bars.barArea().width() / 4;
  EXPECT_NEAR(bars.columnRect(1).left() - bars.columnRect(0).right(), share * 0.25, 0.01);
  EXPECT_NEAR(bars.columnRect(3).right(), bars.barArea().right(), 0.01);
}

TEST_F(BarsTest, HoverNamesItsDayUntilItLeavesTheDays) {
  show({0, 1234});
  bars.setHover("2025-03-01");
  EXPECT_EQ(bars.caption(), u"Sat, 1 Mar: rest day"_s);
  bars.setHover("2025-03-02");
  EXPECT_EQ(bars.caption(), u"Sun, 2 Mar: 1,234"_s);
  bars.setHover("2025-02-01");
  EXPECT_EQ(bars.caption(), u"Max 1,234"_s) << "a key no longer among the days";
  bars.setHover(std::nullopt);
  EXPECT_EQ(bars.caption(), u"Max 1,234"_s);
}

TEST(StatTileTest, ALongValueShrinksToFitItsTile) {
  StatTile tile;
  tile.setStat(
      {QStringLiteral("10 h 45 min"), QStringLiteral("moving"), ActivityStyle::Tone::accent});
  tile.resize(110, tile.heightForWidth(110));
  const QFont full = ActivityStyle::value(tile.font());
  EXPECT_LT(tile.valueFont().pointSizeF(), full.pointSizeF());
  tile.resize(400, tile.heightForWidth(400));
  EXPECT_EQ(tile.valueFont().pointSizeF(), full.pointSizeF());
  // A label that wraps makes the tile taller.
  const int oneLine = tile.heightForWidth(400);
  tile.setStat({QStringLiteral("Ready"), QStringLiteral("steps count as you move"),
                ActivityStyle::Tone::cool});
  EXPECT_GT(tile.heightForWidth(60), oneLine);
}

}  // namespace
}  // namespace oskavel

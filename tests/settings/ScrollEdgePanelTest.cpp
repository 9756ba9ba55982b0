// The Settings window's Scroll tab, driven through its widgets' events.
#include "settings/ScrollEdgePanel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/SettingsLooks.h"
#include "settings/SettingsWindow.h"
#include "settings/ViewFlip.h"
#include "settings/WidgetEvents.h"
#include "support/qt/SpinUntil.h"
#include "ui/SegmentedControl.h"

namespace oskavel::test {
namespace {

using Side = EdgePadModel::Side;

// Collects what the panel's callbacks deliver, in order of arrival. Panels made in the same test
// add to the same lists, so later indexes and counts include the earlier panel's reports.
struct Reports {
  std::vector<EdgeValues> changes;
  std::vector<double> speeds;
  std::vector<std::pair<bool, bool>> sides;
  std::vector<std::array<double, 4>> stops;
  std::vector<bool> reverses;
  int recenters = 0;
};

// Builds panels inside real windows, wires their callbacks to `reports` and gives them a clock
// that moves only when a test adds to `now`. Tests then act on the widgets and read back both the
// reports and the panel's own state.
class ScrollEdgePanelTest : public ::testing::Test {
 protected:
  // The panel in its window, shown.
  ScrollEdgePanel& make(double speed = 1.0, EdgeValues values = {}) {
    // The second set of values is what a reset returns to. The `true` is the starting scroll
    // direction, so one click on the reverse box reports false.
    auto panel = std::make_unique<ScrollEdgePanel>(values, EdgeValues{}, speed, true,
                                                   [this] { return now; });
    panel->onChange = [this](const EdgeValues& v) { reports.changes.push_back(v); };
    panel->onSpeedChange = [this](double s) { reports.speeds.push_back(s); };
    panel->onSideChange = [this](bool a, bool b) { reports.sides.emplace_back(a, b); };
    panel->onStopChange = [this](double f, double b, double r, double l) {
      reports.stops.push_back({f, b, r, l});
    };
    panel->onReverseChange = [this](bool on) { reports.reverses.push_back(on); };
    panel->onRecenter = [this] { ++reports.recenters; };
    // The window takes the panel over and the local pointer is left empty, which is why the
    // reference returned below comes from the window.
    windows.push_back(std::make_unique<SettingsWindow>(std::move(panel)));
    windows.back()->showWindow();
    return windows.back()->scrollPanel();
  }

  static ViewRect padBounds(ScrollEdgePanel& panel) { return viewBounds(panel.scrollPad()); }

  double now = 50;
  Reports reports;
  // Declared last so that the windows are destroyed first: the panels' callbacks and clock refer
  // to `now` and `reports` through the fixture. A test may make several windows, and a reference
  // to an earlier panel stays good because the vector holds pointers.
  std::vector<std::unique_ptr<SettingsWindow>> windows;
};

// Moving the forward edge to 40 also changes its ramp, to 6, and the comparison covers the whole
// set: the other eight values must arrive unchanged from the defaults.
TEST_F(ScrollEdgePanelTest, APadEdgeDragReportsAllTenValuesWithTheMovedRamp) {
  ScrollEdgePanel& panel = make();
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = padBounds(panel);
  const ViewPoint from = pad.model().anchor(b, Side::forward);
  const ViewPoint to = pad.model().toPoints(b, {0, 40});
  drag(pad, from, to);
  ASSERT_FALSE(reports.changes.empty());
  EdgeValues expected;
  expected.forward = 40;
  expected.rampForward = 6;
  EXPECT_EQ(reports.changes.back(), expected);
  EXPECT_EQ(panel.values(), expected);
}

TEST_F(ScrollEdgePanelTest, ARampDragAndAMeterDragReportTheirFields) {
  ScrollEdgePanel& panel = make();
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = padBounds(panel);
  // The ramp's handle marks where the ramp ends, so its length is measured from the turn edge: 24
  // less the edge's 10 gives 14.
  drag(pad, pad.model().anchor(b, Side::accRight), pad.model().toPoints(b, {24, 0}));
  ASSERT_FALSE(reports.changes.empty());
  EXPECT_EQ(reports.changes.back().rampTurn, 14);

  EdgeMeter& meter = panel.yawMeter();
  const ViewRect mb = viewBounds(meter);
  const ViewRect track = meter.model().track(mb);
  // Starting and ending at the same point makes this a plain press. Three quarters along a track
  // from -90 to 90 is 45; angles are shown halved and in whole degrees, so 22.5 becomes 23 and the
  // stored edge 46. The left edge keeps its 35.
  drag(meter, {track.minX() + 0.75 * track.width, track.midY()},
       {track.minX() + 0.75 * track.width, track.midY()});
  EXPECT_EQ(reports.changes.back().right, 46);
  EXPECT_EQ(reports.changes.back().left, 35);
  EXPECT_EQ(meter.model().positiveLabel(), "+23\u00B0");
}

TEST_F(ScrollEdgePanelTest, StopDragsReportOnlyInWasdWithStops) {
  ScrollEdgePanel& panel = make();
  panel.setWasd(true);
  // The stop handles need both this and WASD mode before a drag on them can report.
  panel.setStopGap(PadSides{6, 6, 3, 3});
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = padBounds(panel);
  drag(pad, pad.model().anchor(b, Side::stopRight), pad.model().toPoints(b, {15, 6.5}));
  // The whole drag gives one report, in the order forward, back, right, left, so the 5 in third
  // place is the right gap. It must not come through the edge report as well.
  ASSERT_EQ(reports.stops.size(), 1u);
  EXPECT_EQ(reports.stops[0], (std::array<double, 4>{6, 6, 5, 3}));
  EXPECT_TRUE(reports.changes.empty());
  EXPECT_EQ(panel.stopGap(), (PadSides{6, 6, 5, 3}));
}

TEST_F(ScrollEdgePanelTest, SpeedWithoutAMatchSelectsNoSegmentAndAPickReportsItsFactor) {
  // 1.25 lies between the segments for 1.0 and 1.5. The panel keeps such a speed without rounding
  // it to a neighbour, and shows it as no selection.
  ScrollEdgePanel& panel = make(1.25);
  EXPECT_EQ(panel.speedControl().currentIndex(), -1);
  panel.speedControl().segments()[2]->click();
  EXPECT_EQ(reports.speeds, std::vector<double>{1.5});
  EXPECT_EQ(panel.speed(), 1.5);
  panel.speedPicked(-1);
  EXPECT_EQ(reports.speeds.size(), 1u) << "a pick without a segment does nothing";
}

// The reset doesn't compare before it reports, so an owner hears of it even if the panel already
// held the defaults.
TEST_F(ScrollEdgePanelTest, ResetReportsTheDefaultsAndNormalSpeedEvenWhenUnchanged) {
  ScrollEdgePanel& panel = make();
  panel.resetDefaults();
  ASSERT_EQ(reports.changes.size(), 1u);
  EXPECT_EQ(reports.changes[0], EdgeValues{});
  EXPECT_EQ(reports.speeds, std::vector<double>{1.0});

  EdgeValues edited;
  edited.forward = 50;
  ScrollEdgePanel& other = make(2.0, edited);
  // Turns the direction from its starting true to false. The single false in `reverses` at the end
  // then shows that the reset neither changed the direction nor reported it.
  other.reverseBox().click();
  other.resetDefaults();
  EXPECT_EQ(other.values(), EdgeValues{});
  EXPECT_EQ(other.scrollPad().model().forward, 30);
  EXPECT_EQ(other.speedControl().currentIndex(), 1) << "Normal";
  EXPECT_FALSE(other.reverse()) << "the scroll direction is left as it was";
  EXPECT_EQ(reports.reverses, std::vector<bool>{false});
}

// The pick only asks: the panel keeps its old state and header until the owner answers through the
// setters. An owner that ignores the report leaves the setting as it was.
TEST_F(ScrollEdgePanelTest, ASidewaysPickIsReportedAndShownOnlyOnceTheOwnerSetsIt) {
  ScrollEdgePanel& panel = make();
  const QString before = panel.scrollHeader().accessibleName();
  panel.sideControl().segments()[2]->click();
  EXPECT_EQ(reports.sides, (std::vector<std::pair<bool, bool>>{{true, true}}));
  EXPECT_FALSE(panel.sideSki());
  EXPECT_EQ(panel.scrollHeader().accessibleName(), before);
  panel.sideControl().segments()[0]->click();
  EXPECT_EQ(reports.sides.back(), std::make_pair(false, false));

  // The third segment stands for both flags being true, so both setters are called before the
  // index is checked.
  panel.setSideSki(true);
  panel.setSkiReversed(true);
  EXPECT_EQ(panel.sideControl().currentIndex(), 2);
  EXPECT_EQ(panel.scrollHeader().accessibleName().toStdString(),
            "Scroll  \u00B7  lean to scroll up and down, a knee down to scroll sideways");
}

// A real change of mode drops the ranges held by a drag, so setting the mode it already has must
// return early. Otherwise an owner that repeats its settings would disturb the scale under the
// user's hand.
TEST_F(ScrollEdgePanelTest, SettingWasdToItsValueLeavesHeaderAndPadAlone) {
  ScrollEdgePanel& panel = make();
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = padBounds(panel);
  drag(pad, pad.model().anchor(b, Side::accRight), pad.model().toPoints(b, {24, 0}));
  ASSERT_TRUE(pad.model().heldRange()) << "a ramp drag holds the ranges";
  panel.setWasd(false);
  EXPECT_TRUE(pad.model().heldRange());
  panel.setWasd(true);
  EXPECT_FALSE(pad.model().heldRange());
  EXPECT_TRUE(pad.model().wasd());
  EXPECT_EQ(panel.scrollHeader().accessibleName().toStdString(),
            "WASD  \u00B7  lean for W and S, turn the seat for A and D");
}

TEST_F(ScrollEdgePanelTest, TheLivePassShowsThePoseAndRecenterClearsTheRange) {
  ScrollEdgePanel& panel = make();
  // The clock is moved on by one frame before each pass, as the panel takes its time from `now`
  // and not from the system.
  now += 1.0 / 60;
  panel.livePass();
  EXPECT_EQ(panel.yawLive().text().toStdString(),
            "Now: \u2014   (connect Oskavel, or wait for it to recenter)");
  EXPECT_FALSE(panel.scrollPad().model().value());

  // Center is the pad's sideways value, pitch its forward one, and yaw goes to the meter. The live
  // line shows half the yaw, so 20 reads as +10.
  AxisValues axes{{Axis::center, 4}, {Axis::pitch, 36}, {Axis::yaw, 20}};
  panel.readAxes = [&] { return axes; };
  now += 1.0 / 60;
  panel.livePass();
  EXPECT_EQ(panel.scrollPad().model().value(), (PadDegrees{4, 36}));
  EXPECT_EQ(panel.yawMeter().model().value, 20);
  EXPECT_EQ(panel.yawLive().text().toStdString(),
            "Now: +10\u00B0    Range seen: +10\u00B0 \u2026 +10\u00B0");
  axes = {{Axis::center, 4}, {Axis::pitch, 36}, {Axis::yaw, -20}};
  now += 1.0 / 60;
  panel.livePass();
  ASSERT_TRUE(panel.scrollPad().model().seenY);
  // The pass smooths the jump from 20 to -20, so the lowest value seen is checked only to have
  // dropped, not to have reached -20.
  EXPECT_LT(*panel.yawMeter().model().seenMin, 20);

  panel.recenter();
  EXPECT_EQ(reports.recenters, 1);
  EXPECT_FALSE(panel.scrollPad().model().seenX);
  EXPECT_FALSE(panel.yawMeter().model().seenMin);
  EXPECT_TRUE(panel.scrollPad().model().trail().empty());
  now += 1.0 / 60;
  panel.livePass();
  EXPECT_TRUE(panel.yawLive().text().startsWith(QStringLiteral("Now: ")));
  // Read back instead of written as a number because the smoothed value after a recenter isn't
  // fixed here. With one pass since the range was cleared, both of its ends must equal that value.
  const double v = *panel.yawMeter().model().value;
  EXPECT_EQ(panel.yawMeter().model().seenMin, v) << "the range starts again";
  EXPECT_EQ(panel.yawMeter().model().seenMax, v);
}

TEST_F(ScrollEdgePanelTest, TheKeyboardMovesAFocusedHandleAndAssistiveTechnologyReadsIt) {
  ScrollEdgePanel& panel = make();
  EdgePad& pad = panel.scrollPad();
  // A widget gets the keyboard focus only in an active window, and the focus may arrive through
  // the event loop, hence the wait below.
  QApplication::setActiveWindow(panel.window());
  pad.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(spinUntil([&] { return pad.hasFocus(); }));
  EXPECT_EQ(pad.focusedSide(), Side::forward);
  key(pad, Qt::Key_Up);
  ASSERT_FALSE(reports.changes.empty());
  // One key press is one degree as shown, which is two as stored: 30 becomes 32, and assistive
  // technology reads 16.
  EXPECT_EQ(reports.changes.back().forward, 32);

  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&pad);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::Slider);
  EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Scroll pad: Forward edge"));
  QAccessibleValueInterface* value = access->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toDouble(), 16);
  // Values set from outside are in shown degrees too, so 20 is stored as 40.
  value->setCurrentValue(20);
  EXPECT_EQ(pad.model().forward, 40);
  EXPECT_TRUE(access->text(QAccessible::Description).startsWith(QStringLiteral("Forward 20")));

  // Tab walks the handles: back, right, left, then the ramps.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  // Sent straight to the pad, which must use the key itself to go to its next handle instead of
  // giving up the focus.
  QApplication::sendEvent(&pad, &tab);
  EXPECT_EQ(pad.focusedSide(), Side::back);
  key(pad, Qt::Key_Down);
  EXPECT_EQ(reports.changes.back().back, 24);

  EdgeMeter& meter = panel.yawMeter();
  meter.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(spinUntil([&] { return meter.hasFocus(); }));
  key(meter, Qt::Key_Left);
  // The step is taken on the shown angle: 35 halved is 17.5, shown as 18, and one more is 19,
  // stored as 38 and not 37.
  EXPECT_EQ(reports.changes.back().left, 38) << "the left edge grows to the left";
  QAccessibleInterface* meterAccess = QAccessible::queryAccessibleInterface(&meter);
  ASSERT_NE(meterAccess, nullptr);
  EXPECT_EQ(meterAccess->text(QAccessible::Name), QStringLiteral("Rotate edges: Left edge"));
  EXPECT_EQ(meterAccess->valueInterface()->currentValue().toDouble(), 19);
}

TEST_F(ScrollEdgePanelTest, AValueFromAssistiveTechnologyPastEveryRangeStopsAtTheEnd) {
  ScrollEdgePanel& panel = make();
  // The casts give both views one type, without which the list in the braces could not be deduced.
  for (QWidget* view :
       {static_cast<QWidget*>(&panel.scrollPad()), static_cast<QWidget*>(&panel.yawMeter())}) {
    QAccessibleValueInterface* value =
        QAccessible::queryAccessibleInterface(view)->valueInterface();
    ASSERT_NE(value, nullptr);
    const double before = value->currentValue().toDouble();
    // Another process sets these; no number it sends may be cast out of range.
    value->setCurrentValue(1e300);
    const double high = value->currentValue().toDouble();
    // The value must really have moved towards the limit, so ignoring an extreme request would
    // fail as well as overshooting.
    EXPECT_GT(high, before);
    EXPECT_LE(high, value->maximumValue().toDouble());
    value->setCurrentValue(-1e300);
    EXPECT_LT(value->currentValue().toDouble(), high);
    EXPECT_GE(value->currentValue().toDouble(), value->minimumValue().toDouble());
  }
}

TEST_F(ScrollEdgePanelTest, TheHeatMapIsMadeOncePerValuesSizeAndAppearance) {
  ScrollEdgePanel& panel = make();
  EdgePad& pad = panel.scrollPad();
  // Makes sure a heat map exists before the counters are read, so the counts below are of rebuilds
  // and don't include the first build.
  pad.heatMap();
  const int built = pad.heatMapBuilds();
  const int drawn = pad.layerBuilds();
  renderWidget(pad, 1);
  renderWidget(pad, 2);
  // Two caches are told apart here. The heat map has one pixel per point whatever the scale, while
  // the layer with the still drawing is made in device pixels and has to be drawn anew when the
  // scale changes.
  EXPECT_EQ(pad.heatMapBuilds(), built) << "one pixel per point at either scale";
  EXPECT_EQ(pad.heatMap().width(), pad.width());
  EXPECT_GT(pad.layerBuilds(), drawn) << "the still part is drawn per scale";
  renderWidget(pad, 2);
  const int still = pad.layerBuilds();
  renderWidget(pad, 2);
  EXPECT_EQ(pad.layerBuilds(), still) << "an unchanged pad is copied, not drawn";

  pad.model().setValue(PadDegrees{3, 30});
  renderWidget(pad, 2);
  EXPECT_EQ(pad.layerBuilds(), still) << "the live pose is drawn over the still part";
  // Set on the model directly, with no call that tells the pad, so the cache has to notice by
  // comparing the values it was built from.
  pad.model().rampTurn = 12;
  pad.heatMap();
  EXPECT_EQ(pad.heatMapBuilds(), built + 1) << "another ramp";
  QPalette dark = pad.palette();
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  pad.setPalette(dark);
  pad.heatMap();
  EXPECT_EQ(pad.heatMapBuilds(), built + 2) << "the dark appearance";
  pad.heatMap();
  EXPECT_EQ(pad.heatMapBuilds(), built + 2);
  pad.setFixedWidth(pad.width() - 20);
  pad.heatMap();
  EXPECT_EQ(pad.heatMapBuilds(), built + 3) << "another size";
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  // Qt drops the filter when this object is destroyed, so a counter may go before its widget.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint ? 1 : 0;
    // False passes the event on; true would swallow it and the widget would not be painted.
    return false;
  }
};

// Each part is redrawn only when what it shows moved: nothing while there is no chair
// or the pose sits still (also with noise well below a pixel), the pad alone for a
// seat turn, the meter and its line alone for a knee rotation.
TEST_F(ScrollEdgePanelTest, ALivePassRedrawsOnlyWhatItMoved) {
  struct Case {
    const char* name;
    std::function<AxisValues(int pass)> axes;
    bool padRedrawn, meterRedrawn;
  };
  const Case cases[] = {
      {"no chair", [](int) { return AxisValues{}; }, false, false},
      {"sitting still",
       [](int) {
         return AxisValues{{Axis::center, 4}, {Axis::pitch, 20}, {Axis::yaw, 10}};
       },
       false, false},
      {"noise below a pixel",
       [](int pass) {
         // Alternates in sign so that the noise averages out instead of drifting across a pixel.
         const double hair = pass % 2 ? 0.003 : -0.003;
         return AxisValues{
             {Axis::center, 4 + hair}, {Axis::pitch, 20 - hair}, {Axis::yaw, 10 + hair}};
       },
       false, false},
      {"turning the seat",
       [](int pass) {
         return AxisValues{
             {Axis::center, 12 * std::sin(pass * 0.1)}, {Axis::pitch, 20}, {Axis::yaw, 10}};
       },
       true, false},
      {"rotating a knee",
       [](int pass) {
         return AxisValues{
             {Axis::center, 4}, {Axis::pitch, 20}, {Axis::yaw, 40 * std::sin(pass * 0.1)}};
       },
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollEdgePanel& panel = make();
    // With the view's own timer running, passes would come between the counted ones and take poses
    // of their own.
    panel.stopLiveView();  // only the passes below
    int pass = 0;
    panel.readAxes = [&] { return c.axes(pass); };
    // Long enough for the trail to fill and the filters to settle.
    for (; pass < 120; ++pass) {
      now += 1.0 / 60;
      panel.livePass();
      // Repaints are queued, so they are delivered after each pass; those of the warm-up are over
      // before the counters are attached.
      QCoreApplication::processEvents();
    }
    PaintCounter pad(panel.scrollPad());
    PaintCounter meter(panel.yawMeter());
    PaintCounter line(panel.yawLive());
    // `pass` goes on from the warm-up, since starting again at 0 would make the pose jump.
    for (int i = 0; i < 10; ++i, ++pass) {
      now += 1.0 / 60;
      panel.livePass();
      QCoreApplication::processEvents();
    }
    // Only whether there were paints is compared, because Qt may join several requests into one
    // paint event.
    EXPECT_EQ(pad.paints > 0, c.padRedrawn) << pad.paints << " paints of the pad";
    EXPECT_EQ(meter.paints > 0, c.meterRedrawn) << meter.paints << " paints of the meter";
    EXPECT_EQ(line.paints > 0, c.meterRedrawn) << line.paints << " paints of the live line";
  }
}

// The region of the paint events a widget gets while `recording` holds.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
  bool recording = false;
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Taking a picture can paint the widget too, so only events between the two sets of pictures
    // count. The region gathers them all, as one move may be painted in several pieces.
    if (recording && event->type() == QEvent::Paint) {
      region += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

// A live pass repaints the pad only where its picture changes: every pixel that
// differs between the whole pictures before and after (at one and two device pixels
// a point) lies in the region repainted, and a move of the pose repaints a small part
// of the pad. A range seen that grows is drawn with the still part: the whole pad.
TEST_F(ScrollEdgePanelTest, ALiveMoveRepaintsOnlyWhereThePictureChanged) {
  using Pose = std::optional<PadDegrees>;
  struct Case {
    const char* name;
    std::vector<Pose> before;  // the trail, oldest first, and the pose shown
    Pose next;
    SeenRange seen, nextSeen;
    // 1 allows the whole pad, for the case where the still part must be drawn again.
    double mostOfThePad;  // the share of the pad's area the repaint may take
  };
  const SeenRange wide{-20, 20}, wider{-26, 26};
  const Case cases[] = {
      {"a small move", {PadDegrees{4, 8}, PadDegrees{4.5, 8.5}}, PadDegrees{5, 9}, wide, wide, 0.2},
      {"along a trail",
       {PadDegrees{-10, -6}, PadDegrees{-6, -2}, PadDegrees{-2, 2}, PadDegrees{2, 6}},
       PadDegrees{6, 10},
       wide,
       wide,
       0.45},
      {"past the forward edge",
       {PadDegrees{0, 24}, PadDegrees{0, 28}},
       PadDegrees{0, 36},
       wide,
       wide,
       0.3},
      {"the readout turning back at the right side",
       {PadDegrees{20, 0}, PadDegrees{28, 0}},
       PadDegrees{36, 0},
       wide,
       wide,
       0.3},
      {"the chair going", {PadDegrees{4, 8}, PadDegrees{5, 9}}, std::nullopt, wide, wide, 0.3},
      {"the chair coming", {std::nullopt}, PadDegrees{5, 9}, wide, wide, 0.3},
      {"the range seen growing", {PadDegrees{4, 8}}, PadDegrees{5, 9}, wide, wider, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollEdgePanel& panel = make();
    panel.stopLiveView();  // only the poses below
    EdgePad& pad = panel.scrollPad();
    for (const Pose& pose : c.before) {
      pad.showLive(pose, c.seen, c.seen);
      processPendingEvents();
    }
    const QImage before[] = {renderWidget(pad, 1), renderWidget(pad, 2)};
    PaintedRegion painted(pad);
    painted.recording = true;
    // A true result says that the new pose changed the picture; without a change there would be
    // nothing to measure.
    ASSERT_TRUE(pad.showLive(c.next, c.nextSeen, c.nextSeen));
    processPendingEvents();
    painted.recording = false;
    ASSERT_FALSE(painted.region.isEmpty());
    const QImage after[] = {renderWidget(pad, 1), renderWidget(pad, 2)};
    for (int i = 0; i < 2; ++i) {
      const double ratio = before[i].devicePixelRatio();
      int outside = 0;
      for (int y = 0; y < before[i].height(); ++y) {
        for (int x = 0; x < before[i].width(); ++x) {
          // The region is in points and the picture in device pixels: at a ratio of 2, pixels 10
          // and 11 both belong to point 5.
          const QPoint point(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
          if (before[i].pixel(x, y) != after[i].pixel(x, y) && !painted.region.contains(point)) {
            ++outside;
          }
        }
      }
      EXPECT_EQ(outside, 0) << "pixels changed outside the repaint at a ratio of " << ratio;
    }
    double area = 0;
    // The rectangles of a QRegion don't overlap, so their areas can be added up.
    for (const QRect& r : painted.region) {
      area += static_cast<double>(r.width()) * r.height();
    }
    EXPECT_LE(area, c.mostOfThePad * pad.width() * pad.height())
        << area / (pad.width() * pad.height()) << " of the pad repainted";
  }
}

// Once nothing has moved for a while the view stops its timer and waits to be told
// that the axes left what it shows; being told starts it again.
TEST_F(ScrollEdgePanelTest, AStillLiveViewWaitsForTheAxesToMove) {
  ScrollEdgePanel& panel = make();
  const AxisValues still{{Axis::center, 4}, {Axis::pitch, 20}, {Axis::yaw, 10}};
  panel.readAxes = [&] { return still; };
  // An engaged entry asks to be told when the axes leave the watch; an empty one ends the request.
  std::vector<std::optional<ScrollEdgePanel::AxesWatch>> asked;
  panel.watchAxes = [&](std::optional<ScrollEdgePanel::AxesWatch> watch) {
    asked.push_back(std::move(watch));
  };
  ASSERT_TRUE(spinUntil([&] { return panel.liveViewWaitsForTheAxes(); }));
  EXPECT_FALSE(panel.livePreviewRunning());
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(asked[0]);
  // A copy, because `asked` grows later in the test and may move its elements.
  const ScrollEdgePanel::AxesWatch watch = *asked[0];
  const double pixel = panel.scrollPad().degreesPerPixel().x;
  auto turned = [&](double by) {
    AxisValues axes = still;
    axes[Axis::center] += by;
    return axes;
  };
  EXPECT_FALSE(ScrollEdgePanel::movedAway(watch, still));
  // Half a pixel must not wake the view and three must; where between them the limit lies is left
  // open.
  EXPECT_FALSE(ScrollEdgePanel::movedAway(watch, turned(0.5 * pixel))) << "less than a pixel";
  EXPECT_TRUE(ScrollEdgePanel::movedAway(watch, turned(3 * pixel)));
  EXPECT_TRUE(ScrollEdgePanel::movedAway(watch, {{Axis::center, 4}, {Axis::pitch, 20}}))
      << "an axis went";
  // A default watch stands for a view that shows no chair, so the appearance of axes counts as a
  // move.
  EXPECT_TRUE(ScrollEdgePanel::movedAway(ScrollEdgePanel::AxesWatch{}, still)) << "the chair came";

  panel.axesMoved();
  EXPECT_TRUE(panel.livePreviewRunning());
  EXPECT_FALSE(panel.liveViewWaitsForTheAxes());
  ASSERT_TRUE(spinUntil([&] { return panel.liveViewWaitsForTheAxes(); }));
  windows.back()->close();
  EXPECT_FALSE(panel.liveViewWaitsForTheAxes());
  EXPECT_FALSE(panel.livePreviewRunning());
  // Two waits and the closing make three. Restarting through axesMoved() sends no request of its
  // own.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked.back()) << "a closed window asks no longer";
}

}  // namespace
}  // namespace oskavel::test

// The Settings window from the application's side: made once from the stored
// preferences, every control written back into a real preferences file and into the
// engine, the Zoom and General tabs, and the refresh from the status timer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/StatusMenuQt.h"
#include "engine/core/DemoScript.h"
#include "platform/NetworkThread.h"
#include "settings/EdgeMeter.h"
#include "settings/EdgePad.h"
#include "settings/SettingsWindow.h"
#include "settings/WidgetEvents.h"
#include "settings/ZoomTab.h"
#include "settings/presenters/SettingsAppFixture.h"
#include "support/https/LocalHttpsServer.h"
#include "support/qt/SpinUntil.h"
#include "ui/SegmentedControl.h"

namespace oskavel::test {
namespace {

using Side = EdgePadModel::Side;

// Drives the Settings window as the application does and checks a change at both ends: in the
// preferences file, read back through stored(), and in the fake controller's engine or the usage
// service. A test sets preferences, notifier or updater first, because launch() hands them to the
// application, and then uses openFromMenu() to get the presenter whose panel and tabs it works on.
// Changes made behind the window's back show up when timerFired() or openSettings() runs, so the
// tests call these by hand instead of waiting for a real timer.
class SettingsWindowTest : public ::testing::Test, public SettingsAppFixture {};

TEST(SettingsWindowOpening, TheStoredSpeedAndDirectionOpenTheWindow) {
  // Pairs of stored speed and speed shown: a missing key, 0 and -1 all open as 1.0, while 2.0 and
  // 1.25 are kept as they are.
  const std::pair<std::optional<double>, double> speeds[] = {
      {std::nullopt, 1.0}, {0.0, 1.0}, {-1.0, 1.0}, {2.0, 2.0}, {1.25, 1.25}};
  for (const auto& [stored, opened] : speeds) {
    // A fixture per row gives each value its own temporary folder and its own launch, so no speed
    // is left over from the row before.
    SettingsAppFixture fixture;
    if (stored) {
      fixture.defaults->set("speed", *stored);
    }
    fixture.launch();
    ScrollEdgePanel& panel = fixture.openFromMenu().panel();
    // -99 appears only in the failure message and stands for the row with no stored speed.
    EXPECT_EQ(panel.speed(), opened) << stored.value_or(-99);
    EXPECT_TRUE(panel.reverse()) << "no reverseScroll stored: reverse on";
  }
}

TEST_F(SettingsWindowTest, TheMenuOpensOneWindowAndAnUnknownTabStillShowsIt) {
  launch();
  const auto items = StatusMenu::build(app->menuSnapshot());
  const auto settings = std::find_if(items.begin(), items.end(), [](const MenuItem& entry) {
    return entry.action == MenuAction::showSettings;
  });
  ASSERT_NE(settings, items.end());
  EXPECT_TRUE(settings->enabled());
  EXPECT_EQ(settings->shortcut, "Ctrl+,");

  SettingsPresenter& first = openFromMenu();
  EXPECT_TRUE(first.visible());
  EXPECT_TRUE(first.panel().livePreviewRunning());
  first.window().close();
  app->perform(MenuAction::showWifiSettings);
  // Comparing addresses proves that closing only hid the window; a second presenter would have
  // lost the first one's state.
  EXPECT_EQ(app->settingsPresenter(), &first) << "one window, kept";
  EXPECT_TRUE(first.visible());
  EXPECT_EQ(first.window().selectedTab(), QStringLiteral("Wi-Fi"));
  first.window().close();
  // Wi-Fi is selected beforehand, so falling back to the first tab, Scroll, would be noticed here.
  app->openSettings(QStringLiteral("No such tab"));
  EXPECT_TRUE(first.visible());
  EXPECT_EQ(first.window().selectedTab(), QStringLiteral("Wi-Fi"))
      << "an unknown tab changes nothing";
  EXPECT_EQ(
      first.window().tabTitles(),
      (QStringList{QStringLiteral("Scroll"), QStringLiteral("Zoom"), QStringLiteral("Oskavels"),
                   QStringLiteral("Wi-Fi"), QStringLiteral("General")}));
  EXPECT_EQ(first.window().windowTitle(), QStringLiteral("Oskavel Settings"));
}

// Only the tabs that show what changes without notice (this computer's network, the
// time since the chair was heard, the age of a running chair's last check) keep the
// status timer running.
TEST_F(SettingsWindowTest, TheStatusTimerTicksOnlyForTheTabsThatChangeByThemselves) {
  launch();
  SettingsPresenter& settings = openFromMenu();
  // Wi-Fi stands between two tabs that need no timer, so the loop sees the timer start and then
  // stop again.
  const std::pair<const char*, bool> tabs[] = {
      {"Scroll", false}, {"Wi-Fi", true}, {"Zoom", false}, {"Oskavels", false}, {"General", false}};
  for (const auto& [title, ticks] : tabs) {
    settings.window().selectTab(QString::fromUtf8(title));
    EXPECT_EQ(app->statusTimerRunning(), ticks) << title;
  }
  settings.window().selectTab(QStringLiteral("Oskavels"));
  // The tab stays the same from here on; the chair's status alone switches the timer on for
  // running and off again for searching.
  chair().chairStatus = ChairStatus::Kind::running;
  app->timerFired();  // as the chair's change notice does
  EXPECT_TRUE(app->statusTimerRunning()) << "a chair runs: the age of its last check";
  chair().chairStatus = ChairStatus::Kind::searching;
  app->timerFired();
  EXPECT_FALSE(app->statusTimerRunning()) << "the chair went";
  // Wi-Fi would keep the timer going while the window is open, so the stop below can come only
  // from closing it.
  settings.window().selectTab(QStringLiteral("Wi-Fi"));
  settings.window().close();
  app->timerFired();
  EXPECT_FALSE(app->statusTimerRunning()) << "closed";
}

// Counts the paint events of every widget in one window.
class WindowPaints : public QObject {
 public:
  // Keeps a reference, so the window must outlive the counter. Installed on the application
  // object, the filter sees the events of all widgets on this thread, and Qt drops it when the
  // counter is destroyed.
  explicit WindowPaints(const QWidget& window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  // Tests set this back to 0 to begin a new count.
  int paints = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // The type check has to come before the cast, since an application-wide filter also receives
    // events for objects that are not widgets.
    if (event->type() == QEvent::Paint && object->isWidgetType() &&
        static_cast<QWidget*>(object)->window() == &window_) {
      ++paints;
    }
    // Returning false passes the event on, so counting does not stop the widgets from painting.
    return false;
  }

 private:
  const QWidget& window_;
};

// A tick of the status timer that finds nothing new repaints nothing, on any tab
// (with no chair the live view stands still).
TEST_F(SettingsWindowTest, ATickThatFindsNothingNewPaintsNothing) {
  launch();
  SettingsPresenter& settings = openFromMenu();
  // Until the live view stands still it may repaint by itself, and those paints would be counted
  // against the ticks.
  ASSERT_TRUE(spinUntil([&] { return settings.panel().liveViewWaitsForTheAxes(); }));
  WindowPaints counter(settings.window());
  // repaint() paints at once, which proves that the filter works; otherwise the zeros expected
  // below would mean nothing.
  settings.window().repaint();
  ASSERT_GT(counter.paints, 0) << "the window's paints are counted";
  for (const QString& title : settings.window().tabTitles()) {
    settings.window().selectTab(title);
    // Choosing a tab paints it. Those events are worked off first, so that the count reset below
    // starts from a settled page.
    processPendingEvents();
    counter.paints = 0;
    for (int tick = 0; tick < 3; ++tick) {
      app->timerFired();
      // Widgets usually post their paints for later, so the queue is emptied after each tick
      // before the count is read.
      processPendingEvents();
    }
    EXPECT_EQ(counter.paints, 0) << title.toStdString();
  }
}

// A live view that stands still sleeps on a watch of the engine; frames that move the
// engine wake it, and a closed window drops the watch.
TEST_F(SettingsWindowTest, TheStillLiveViewSleepsUntilTheEngineMoves) {
  launch();
  SettingsPresenter& settings = openFromMenu();
  ScrollEdgePanel& panel = settings.panel();
  ASSERT_TRUE(spinUntil([&] { return panel.liveViewWaitsForTheAxes(); })) << "no chair";
  ASSERT_EQ(controller->watches.count(&panel), 1u);
  // A wake-up with an unchanged engine must leave the view asleep; the watch alone is no reason to
  // start drawing.
  controller->engineMoved();
  EXPECT_TRUE(panel.liveViewWaitsForTheAxes()) << "nothing moved";

  // Feeds 400 poses, from argument 0 to 3.99 in steps of 0.01, straight into the engine. The panel
  // learns of them only through the engineMoved() call that follows.
  controller->withEngine([](Engine& engine) {
    for (int i = 0; i < 400; ++i) {
      engine.handle(OskavelFrame{DemoScript::pose(i * 0.01).angles, "demo"});
    }
  });
  controller->engineMoved();
  EXPECT_FALSE(panel.liveViewWaitsForTheAxes());
  EXPECT_TRUE(panel.livePreviewRunning());
  EXPECT_TRUE(panel.scrollPad().model().value()) << "the pose shows at once";
  settings.window().close();
  // The watch is keyed by the panel's address, so a count of 0 shows that nothing is left to wake
  // a closed window.
  EXPECT_EQ(controller->watches.count(&panel), 0u);
}

TEST_F(SettingsWindowTest, ScrollControlsWriteTheirKeysAndReachTheEngine) {
  launch();
  ScrollEdgePanel& panel = openFromMenu().panel();

  panel.reverseBox().click();
  EXPECT_FALSE(stored().boolValue("reverseScroll"));
  // has() tells a false that was written from a key that is missing, which opens as reverse on.
  EXPECT_TRUE(stored().has("reverseScroll"));
  EXPECT_FALSE(controller->engine.settings.reverseScroll);

  // The third segment stands for two keys at once, sideSki and skiReversed.
  panel.sideControl().segments()[2]->click();
  EXPECT_TRUE(stored().boolValue("sideSki"));
  EXPECT_TRUE(stored().boolValue("skiReversed"));
  EXPECT_TRUE(controller->engine.settings.sideSki);
  EXPECT_TRUE(panel.sideSki()) << "the answer comes back through applyPreferences";
  EXPECT_EQ(panel.sideControl().currentIndex(), 2);

  panel.speedControl().segments()[3]->click();
  EXPECT_EQ(stored().doubleValue("speed"), 2.0);
  EXPECT_EQ(controller->engine.speedFactor, 2.0);

  // A drag of the forward edge writes all ten edge keys.
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = viewBounds(pad);
  // Drags from the forward edge's handle to 40 on the pad's vertical axis. The back edge keeps its
  // 22, so the engine's pair becomes {40, 22}.
  drag(pad, pad.model().anchor(b, Side::forward), pad.model().toPoints(b, {0, 40}));
  const auto saved = stored();
  for (const char* key :
       {"edgeForward", "edgeBack", "edgeRight", "edgeLeft", "edgeRamp", "edgeRampBack",
        "edgeRampSide", "edgeTurnRight", "edgeTurnLeft", "edgeRampTurn"}) {
    EXPECT_TRUE(saved.has(key)) << key;
  }
  EXPECT_EQ(saved.doubleValue("edgeForward"), 40);
  EXPECT_EQ(saved.doubleValue("edgeRamp"), 6);
  EXPECT_EQ(saved.doubleValue("edgeBack"), 22);
  EXPECT_EQ(controller->engine.settings.scrollEdgeY, (ScrollEdge{40, 22}));
  EXPECT_EQ(controller->engine.settings.scrollRampY, (ScrollEdge{6, 15}));

  EdgeMeter& meter = panel.yawMeter();
  const ViewRect track = meter.model().track(viewBounds(meter));
  const ViewPoint at{track.minX() + 0.25 * track.width, track.midY()};
  // Press and release at the same point: a click a quarter of the way along the track is enough to
  // move the left edge from 35 to 46, while the right one stays at 35.
  drag(meter, at, at);
  EXPECT_EQ(stored().doubleValue("edgeLeft"), 46);
  EXPECT_EQ(controller->engine.settings.rotateEdge, (ScrollEdge{35, 46}));

  panel.resetDefaults();
  EXPECT_EQ(stored().doubleValue("edgeForward"), 30);
  EXPECT_EQ(stored().doubleValue("speed"), 1.0);
  EXPECT_EQ(controller->engine.settings.rotateEdge, (ScrollEdge{35, 35}));
  EXPECT_FALSE(stored().boolValue("reverseScroll")) << "reset leaves the direction";

  // Recenter goes to the engine itself, writing nothing.
  for (int64_t i = 0; i < controller->engine.settings.recenterFrames; ++i) {
    controller->engine.handle({{0, 0, 0, 0, 0, 0, 0}, "plain"});
  }
  ASSERT_FALSE(controller->engine.isRecentering());
  panel.recenter();
  EXPECT_TRUE(controller->engine.isRecentering());
}

// Values typed into the preferences by hand, beyond what the window could set, open
// as the nearest it can, in the window (its labels too) and in the engine alike.
TEST_F(SettingsWindowTest, StoredValuesBeyondTheWindowsRangeOpenAsItsNearest) {
  // Five values lie above the range and one below it. Keys not listed keep their defaults, such as
  // 22 for edgeBack, while 1e300 comes down to 90 for edgeForward and to 60 for stopBack.
  const std::pair<const char*, double> stored[] = {
      {"edgeForward", 1e300}, {"edgeRamp", 1e300},     {"edgeRight", 1e300},
      {"edgeTurnLeft", -5},   {"edgeRampSide", 1e300}, {"stopBack", 1e300},
  };
  for (const auto& [key, value] : stored) {
    defaults->set(key, value);
  }
  // The stops are shown only in this mode; without it stopGap() would be empty and the limit on
  // stopBack could not be seen in the window.
  defaults->set("mode", std::string("WASD (games)"));
  launch();
  ScrollEdgePanel& panel = openFromMenu().panel();
  const EdgeValues nearest{90, 22, 90, 35, 90, 90, 90, 10, 1, 10};
  EXPECT_EQ(panel.values(), nearest);
  // The window and the engine are held to the same expected values, so limiting the numbers in
  // just one of them fails.
  EXPECT_EQ(EdgeValues(controller->engine.settings), nearest);
  EXPECT_EQ(panel.stopGap(), (PadSides{6, 60, 3, 3}));
  EXPECT_EQ(controller->engine.settings.stopBack, 60);

  EdgePad& pad = panel.scrollPad();
  pad.grab();  // places the labels
  ASSERT_TRUE(pad.labels());
  // The labels use another scale than the keys: an edge held as 90 reads 45°.
  EXPECT_EQ(pad.labels()->edges[0].value, QStringLiteral("45\u00B0")) << "the forward edge, shown";
  EXPECT_EQ(panel.yawMeter().model().positiveLabel(), "+45\u00B0") << "the rotate edge, shown";
}

TEST_F(SettingsWindowTest, WasdModeShowsTheStopsAndTheirDragsAreStored) {
  launch();
  SettingsPresenter& settings = openFromMenu();
  ScrollEdgePanel& panel = settings.panel();
  EXPECT_FALSE(panel.wasd());
  EXPECT_FALSE(panel.stopGap());

  // Changes the mode while the window is open; the panel has to follow without a tick of the
  // status timer.
  app->setMode("WASD (games)");
  EXPECT_TRUE(panel.wasd());
  EXPECT_EQ(panel.stopGap(), (PadSides{6, 6, 3, 3}));
  EdgePad& pad = panel.scrollPad();
  const ViewRect b = viewBounds(pad);
  // Dropping the right stop at 16 stores 6, up from 3, because the key holds a gap and not the
  // position on the pad. The drag writes stopForward too, though it was not moved.
  drag(pad, pad.model().anchor(b, Side::stopRight), pad.model().toPoints(b, {16, 6.5}));
  const auto saved = stored();
  EXPECT_EQ(saved.doubleValue("stopRight"), 6);
  EXPECT_EQ(saved.doubleValue("stopForward"), 6);
  EXPECT_EQ(controller->engine.settings.stopRight, 6);

  // Leaving the mode empties the panel's stops but not the engine's, so the dragged 6 is still
  // there.
  app->setMode("Mouse");
  EXPECT_FALSE(panel.wasd());
  EXPECT_FALSE(panel.stopGap()) << "stops only in WASD mode";
  EXPECT_EQ(controller->engine.settings.stopRight, 6) << "the engine keeps them";
}

TEST_F(SettingsWindowTest, ZoomRadiosWriteTheirKeysAndShowTheStoredChoice) {
  // Stores the method without zoomDisabled, to show that the missing key alone decides that zoom
  // is off.
  defaults->set("zoomWithScroll", true);
  launch();
  SettingsPresenter& settings = openFromMenu();
  ZoomTab& zoom = settings.zoomTab();
  EXPECT_TRUE(zoom.radio(0).isChecked()) << "no zoomDisabled: off, whatever zoomWithScroll holds";

  zoom.radio(2).click();
  EXPECT_TRUE(stored().boolValue("zoomWithScroll"));
  // Since a missing zoomDisabled means off, turning zoom on has to write an explicit false;
  // removing the key would switch it off again.
  EXPECT_TRUE(stored().has("zoomDisabled"));
  EXPECT_FALSE(stored().boolValue("zoomDisabled"));
  EXPECT_TRUE(zoom.radio(2).isChecked());
  EXPECT_TRUE(controller->engine.settings.zoomEnabled);
  EXPECT_TRUE(controller->engine.settings.zoomWithScroll);

  zoom.radio(0).click();
  EXPECT_TRUE(stored().boolValue("zoomDisabled"));
  // Off touches zoomDisabled alone, so the chosen method stays in the file.
  EXPECT_TRUE(stored().boolValue("zoomWithScroll")) << "off leaves the method as it was";
  EXPECT_FALSE(controller->engine.settings.zoomEnabled);

  // Radio 1 is zoom on without scrolling, so this one click has to turn both keys to false.
  zoom.radio(1).click();
  EXPECT_FALSE(stored().boolValue("zoomWithScroll"));
  EXPECT_FALSE(stored().boolValue("zoomDisabled"));
  EXPECT_TRUE(zoom.radio(1).isChecked());
}

TEST_F(SettingsWindowTest, GeneralSwitchesGoThroughTheirOwners) {
  // Set before launch() so that the first refresh already finds notifications denied.
  notifier->status = Notifier::Authorization::denied;
  launch();
  SettingsPresenter& settings = openFromMenu();
  GeneralTab& general = settings.generalTab();
  EXPECT_FALSE(general.toggle(GeneralTab::showInDock).isChecked());
  EXPECT_TRUE(general.toggle(GeneralTab::reminders).isChecked());
  EXPECT_TRUE(general.toggle(GeneralTab::shareUsage).isChecked());
  EXPECT_TRUE(general.noNotificationsNote().isVisibleTo(&general))
      << "reminders on while no notification service runs";
  EXPECT_TRUE(app->menuSnapshot().remindersUnavailable) << "the menu says so too";

  const QWidget& share = general.toggle(GeneralTab::shareUsage);
  // The position is measured inside the tab while the note is still shown, to compare with once it
  // has gone.
  const int shareBelowTheButton = share.mapTo(&general, QPoint()).y();
  const QSize size = settings.window().size();

  general.toggle(GeneralTab::showInDock).click();
  EXPECT_TRUE(stored().boolValue("showInDock"));
  EXPECT_EQ(item->showInTaskbar, true) << "the taskbar entry follows";

  general.toggle(GeneralTab::reminders).click();
  EXPECT_TRUE(stored().has("reminders"));
  EXPECT_FALSE(stored().boolValue("reminders"));
  // The usage service is asked directly, since a written key does not prove that the running
  // service took the change.
  EXPECT_FALSE(usage->remindersOn());
  EXPECT_FALSE(general.noNotificationsNote().isVisibleTo(&general))
      << "no longer blocked, at the same refresh";
  EXPECT_FALSE(app->menuSnapshot().remindersUnavailable);
  EXPECT_LT(share.mapTo(&general, QPoint()).y(), shareBelowTheButton)
      << "the tab closes up where the button was";
  // The content got shorter, yet the window must not shrink with it.
  EXPECT_EQ(settings.window().size(), size);

  general.toggle(GeneralTab::shareUsage).click();
  EXPECT_FALSE(stored().boolValue("shareUsage"));
  EXPECT_FALSE(usage->sharing());

  // This test leaves updates null, and the button is hidden without an updater.
  EXPECT_FALSE(general.checkForUpdatesButton().isVisibleTo(&general)) << "no updater built in yet";
  EXPECT_TRUE(general.notesLabel().text().startsWith(QStringLiteral("\u2022  ")))
      << "the shipped notes of this version";
  // As plain text, characters in the notes that look like markup are shown as they are.
  EXPECT_EQ(general.notesLabel().textFormat(), Qt::PlainText);
}

TEST_F(SettingsWindowTest, TheWindowKeepsOneSizeOnEveryTab) {
  launch();
  SettingsWindow& window = openFromMenu().window();
  // Taken on the tab the window opens with, so a page that needs more room than that one would
  // show up as a change.
  const QSize size = window.size();
  for (const QString& title : window.tabTitles()) {
    window.selectTab(title);
    EXPECT_EQ(window.size(), size) << title.toStdString();
  }
}

TEST_F(SettingsWindowTest, TheUpdateButtonShowsWithAFeedAndAsksIt) {
  LocalHttpsServer feed;
  feed.serve("/appcast.json", {200, R"({"version":"0.0.1","url":"https://127.0.0.1/o.zip"})"});
  NetworkThread network;
  UpdateCheckEnvironment checkEnvironment;
  checkEnvironment.network = &network;
  checkEnvironment.manifestURL = QUrl(QString::fromStdString(feed.url("/appcast.json")));
  // The check has an alert hook of its own, apart from the one launch() installs, so it must be
  // pointed at the same list.
  checkEnvironment.runAlert = [this](const Alert& alert) {
    alerts.push_back(alert.messageText.toStdString());
    return Alert::firstButton;
  };
  checkEnvironment.tls = feed.clientConfiguration();
  UpdateCheck check(checkEnvironment);
  // launch() copies this pointer into the application's environment, so it has to be set first.
  updates = &check;
  launch();
  GeneralTab& general = openFromMenu().generalTab();
  ASSERT_TRUE(general.checkForUpdatesButton().isVisibleTo(&general));
  general.checkForUpdatesButton().click();
  // The request runs through the network thread, so the answer comes some time after the click.
  // One request in the feed's count then shows that the click asked once and that opening the
  // window asked nothing.
  EXPECT_TRUE(spinUntil([&] { return !alerts.empty(); }))
      << "the check asks the feed and answers in an alert";
  EXPECT_EQ(feed.requests("/appcast.json"), 1);
  // Stops the thread while the check and the server it talks to still exist.
  network.stop();
}

TEST_F(SettingsWindowTest, TheStatusTimerRefreshesTheVisibleWindow) {
  launch();
  SettingsPresenter& settings = openFromMenu();
  // These writes go past the window's controls, so the window learns of them only at the tick
  // below.
  defaults->set("zoomDisabled", false);
  defaults->set("showInDock", true);
  app->timerFired();
  // With zoom enabled and no zoomWithScroll stored, the choice is radio 1.
  EXPECT_TRUE(settings.zoomTab().radio(1).isChecked());
  EXPECT_TRUE(settings.generalTab().toggle(GeneralTab::showInDock).isChecked());

  settings.window().close();
  defaults->set("showInDock", false);
  app->timerFired();
  // The file now says false but the box still shows the earlier true, which proves that the tick
  // passed the hidden window by.
  EXPECT_TRUE(settings.generalTab().toggle(GeneralTab::showInDock).isChecked())
      << "hidden: not refreshed";
  app->openSettings();
  EXPECT_FALSE(settings.generalTab().toggle(GeneralTab::showInDock).isChecked())
      << "refreshed before it shows again";
}

}  // namespace
}  // namespace oskavel::test

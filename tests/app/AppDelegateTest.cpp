/*
 * Drives an AppDelegate through launch, use and quit against fakes for the chair, status item, hot
 * keys and alerts, with a real Usage that keeps its log in a temporary folder. make() builds the
 * services, joins them through ServiceWiring and hands them to the delegate; a test then launches
 * it and acts through the menu, the fakes' callbacks or the timers' functions. The fakes write to
 * one shared trace, so the order of calls across services can be compared. Work that goes through
 * the event loop shows its effect only after spin() or spinUntil().
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <system_error>

#include "app/AppFakes.h"
#include "app/ServiceWiring.h"
#include "app/StatusMenuQt.h"
#include "app/update/UpdateCheck.h"
#include "engine/core/DemoScript.h"
#include "platform/NetworkThread.h"
#include "platform/SaveHealth.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/https/LocalHttpsServer.h"
#include "support/platform/FixedMotionPreference.h"
#include "support/platform/ManualHotKey.h"
#include "support/platform/ManualTrayHost.h"
#include "support/platform/MemoryDefaults.h"
#include "support/platform/RecordingNotifier.h"
#include "support/qt/SpinUntil.h"
#include "usage/Usage.h"

namespace oskavel::test {
namespace {

// Tests keep the delegate in a local variable, so it goes before the fixture's members that it was
// given pointers to. A tray host or motion preference local to a test has to be declared before
// the delegate for the same reason.
class AppDelegateTest : public ::testing::Test {
 protected:
  // Call it after setting chair, trayHost, motion, updates, the two waits and makeActivityWindow,
  // which are copied here. Each call puts a new Usage and a new controller in the fixture, while
  // defaults, activity, services and hotKeyBackend stay, so preferences and taken chords carry
  // over to a second delegate.
  std::unique_ptr<AppDelegate> make() {
    Usage::Environment usageEnvironment;
    usageEnvironment.notifier = notifier;
    // Longer than a test runs, so heartbeats come from a test's own tick() or from quitting and
    // not from a timer in between.
    usageEnvironment.heartbeat = std::chrono::hours(1);
    usage = std::make_unique<Usage>(std::make_shared<UsageLog>(dir.path() / "usage.json"), defaults,
                                    dir.path(), usageEnvironment);

    // Built and wired as the composition root builds and wires the real ones.
    controller = std::make_shared<FakeAppChair>(trace);
    controller->chair = chair;
    // Notes the state at the moment the controller starts; a look after the launch could not tell
    // what was set before and what after. The engine is captured as a plain pointer because a
    // shared pointer to the controller, kept in its own callback, would hold it alive for good.
    controller->onStart = [this, engine = &controller->engine] {
      modeAtStart = engine->mode();
      usageRunningAtStart = usage->isRunning();
      strideAtStart = controller->strideLength;
    };
    services.onAccountStart = [this] { usageRunningAtAccount = usage->isRunning(); };
    ServiceWiring::heartbeat(*usage, activity);
    ServiceWiring::stepEstimation(activity, controller);

    AppEnvironment environment;
    environment.defaults = &defaults;
    environment.chair = controller;
    environment.sink = sink;
    environment.usage = usage.get();
    environment.services = &services;
    environment.makeActivityWindow = makeActivityWindow;
    // The delegate owns the item it gets. The fixture keeps a plain pointer to the latest one,
    // which holds until the delegate drops or replaces that item.
    environment.makeStatusItem = [this] {
      auto made = std::make_unique<FakeStatusItem>(trace);
      // Without a tray host the item counts as a tray icon. With one it does so only if the host
      // has a tray at this moment, and otherwise plays the window that stands in.
      made->tray = !trayHost || trayHost->available();
      item = made.get();
      ++itemsMade;
      return made;
    };
    environment.trayHost = trayHost;
    environment.motion = motion;
    environment.hotKeyBackend = &hotKeyBackend;
    // Read at each call through the fixture, so a test can change trusted after make() as well.
    environment.accessibilityTrusted = [this] { return trusted; };
    environment.accessibilityProblem = "/dev/uinput: permission denied";
    // Records the alert and answers at once with alertAnswer, so no alert blocks a test.
    environment.runAlert = [this](const Alert& alert) {
      alerts.push_back(alert.messageText.toStdString());
      alertDetails.push_back(alert.informativeText.toStdString());
      alertButtons.push_back(alert.buttons);
      return alertAnswer;
    };
    environment.clock = [this] { return clock; };
    // A suite that a test has not listed gives null, the sign that there is nothing to copy from.
    // A listed one is copied, so what the delegate does to it leaves suites unchanged.
    environment.openLegacySuite = [this](const std::string& name) -> std::unique_ptr<Defaults> {
      auto it = suites.find(name);
      if (it == suites.end()) {
        return nullptr;
      }
      auto copy = std::make_unique<MemoryDefaults>();
      for (const auto& [key, value] : it->second) {
        copy->set(key, value);
      }
      return copy;
    };
    environment.quit = [this] { ++quits; };
    environment.updates = updates;
    environment.welcomeDelay = welcomeDelay;
    environment.trayAnswerWait = trayAnswerWait;
    // The second pointer leads into the log of the Usage made above, so that has to exist first.
    environment.savedLogs = {&sessionsHealth, &usage->log()->saveHealth()};
    auto app = std::make_unique<AppDelegate>(environment);
    // Needs the finished delegate, and comes before the launch because tests call
    // applicationDidFinishLaunching only after make() returns.
    ServiceWiring::delegate(*app, *controller, usage.get(), &activity);
    return app;
  }

  // Runs what is already due, in five rounds because one handled event may queue another. It does
  // not wait: for a delay, a network answer or another thread, use spinUntil().
  static void spin() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
    }
  }

  TempDir dir;
  MemoryDefaults defaults;
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
  std::unique_ptr<Usage> usage;
  std::shared_ptr<FakeAppChair> controller;
  FakeStatusItem* item = nullptr;
  int itemsMade = 0;
  ManualTrayHost* trayHost = nullptr;
  // Long enough that the wait for a tray's answer does not run out by itself; the test of a silent
  // tray sets it to zero.
  std::chrono::milliseconds trayAnswerWait = std::chrono::hours(1);
  // Even at zero the alerts come from the event loop and not from inside the launch, so a test has
  // to spin() to see them.
  std::chrono::milliseconds welcomeDelay{0};
  const FixedMotionPreference* motion = nullptr;
  ManualHotKey hotKeyBackend;
  // Copied into the controller by make(). Afterwards a test changes controller->chair instead.
  ChairSnapshot chair;
  // Declared before activity and services, which are built from it; members are initialised in the
  // order they are declared.
  std::vector<std::string> trace;
  std::vector<std::string> alerts;
  std::vector<std::string> alertDetails;
  std::vector<QStringList> alertButtons;
  int alertAnswer = Alert::firstButton;
  SaveHealth sessionsHealth{"sessions.json"};
  // Suite name, then preference key, then value.
  std::map<std::string, std::map<std::string, PrefValue>> suites;
  bool trusted = true;
  double clock = 100;
  int quits = 0;
  std::optional<Mode> modeAtStart;
  // Starts at the value the test does not expect, so a start callback that is not run fails the
  // check. usageRunningAtAccount does the same with false.
  bool usageRunningAtStart = true;
  bool usageRunningAtAccount = false;
  std::optional<double> strideAtStart;
  FakeAppActivity activity{trace};
  FakeAppServices services{trace};
  // Left empty, there is no window to make and the menu's Activity entry is disabled.
  std::function<std::unique_ptr<MenuWindow>()> makeActivityWindow;
  UpdateCheck* updates = nullptr;
};

// Finds an entry by its exact text in the menu itself, not in submenus. Gives null if there is
// none, so callers check before they use it.
QAction* menuItem(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    if (action->text() == title) {
      return action;
    }
  }
  return nullptr;
}

TEST_F(AppDelegateTest, StartUpStartsTheServicesInOrder) {
  defaults.set("welcomed", true);
  defaults.set("mode", std::string("Mouse"));
  auto app = make();
  // Drops what building and wiring may have written, so the trace holds the launch alone.
  trace.clear();
  app->applicationDidFinishLaunching();

  // The real Usage writes nothing to the trace. Its place between controller.start and
  // account.start is shown by the two flags noted in the callbacks: not running at the first,
  // running at the second.
  EXPECT_EQ(trace, (std::vector<std::string>{"statusItem", "controller.start", "account.start",
                                             "activity.start legTravel-1", "simulator.start",
                                             "updates.start"}));
  EXPECT_EQ(modeAtStart, Mode::mouse) << "preferences reach the engine before the controller runs";
  EXPECT_FALSE(usageRunningAtStart) << "the usage service starts after the controller";
  EXPECT_TRUE(usageRunningAtAccount) << "the usage service starts before the account";
  EXPECT_EQ(strideAtStart, activity.strideMeters) << "the step scaling is wired before the start";
  EXPECT_EQ(controller->travelScale, activity.scale);
  EXPECT_TRUE(usage->isRunning());
  // The engine does not own the sink; lock() finds it because the fixture still holds it.
  EXPECT_EQ(controller->engine.sink.lock(), sink);
  EXPECT_EQ(item->menu, app->menu());
  ASSERT_TRUE(app->recenterHotKey());
  // at() throws if nothing was registered under id 1, which fails the test instead of reading a
  // missing entry.
  EXPECT_EQ(hotKeyBackend.registered.at(1),
            (ManualHotKey::Chord{KEY_R, HotKeyModifiers{.ctrl = true, .alt = true}}));
  EXPECT_TRUE(controller->onChange) << "controller changes refresh the menu and icon";
  EXPECT_EQ(item->toolTip, QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)"))
      << "the first icon is set at start";
  EXPECT_GT(item->images, 0);
  spin();
  EXPECT_TRUE(alerts.empty());
}

// That no key stays held on quit is shown with the real controller in
// ReleaseHeldKeysTest, with every other path that ends the chair's output.
TEST_F(AppDelegateTest, QuitSavesUsageThenStopsTheController) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  trace.clear();
  // Four seconds that no heartbeat has taken yet. Quitting takes them, passes them to the hub and
  // writes them to the log, so today() shows 4.
  controller->next.live = 4;

  app->applicationWillTerminate();
  EXPECT_EQ(trace, (std::vector<std::string>{"controller.takeUsage", "activity.record",
                                             "activity.stop", "controller.stop"}))
      << "the last heartbeat reaches the hub before it saves and stops";
  EXPECT_FALSE(std::filesystem::exists(usage->markerPath()));
  EXPECT_EQ(usage->log()->today().connectedSeconds, 4) << "the last seconds reach the log";
}

TEST_F(AppDelegateTest, EveryHeartbeatReachesTheActivityHubAlsoWhenIdle) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  // In order: connected, active, game, steps, meters and serial. The fake hands these out once, so
  // the first tick gets them and the second gets zeros and no serial.
  controller->next = {12.5, 7, 3, 21, 14.5, std::string("OSK-0042")};
  usage->tick();
  usage->tick();

  ASSERT_EQ(activity.records.size(), 2u);
  const ActivityFigures& busy = activity.records[0];
  EXPECT_EQ(busy.connected, 12.5);
  EXPECT_EQ(busy.active, 7);
  EXPECT_EQ(busy.game, 3);
  EXPECT_EQ(busy.steps, 21);
  EXPECT_EQ(busy.meters, 14.5);
  EXPECT_EQ(busy.serial, std::optional<std::string>("OSK-0042"));
  EXPECT_EQ(busy.estimator, "legTravel-1");
  // An idle heartbeat is still passed on, with the estimator's name but no serial.
  const ActivityFigures& idle = activity.records[1];
  EXPECT_EQ(idle.connected, 0);
  EXPECT_EQ(idle.steps, 0);
  EXPECT_FALSE(idle.serial);
  EXPECT_EQ(idle.estimator, "legTravel-1");
}

TEST_F(AppDelegateTest, StepScalingFlowsBetweenTheHubAndTheController) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  // Calling an empty std::function throws, so the three are checked before the first is used.
  ASSERT_TRUE(activity.onStride && activity.onTravelScale && controller->onCalibrated);

  activity.onStride(0.9);
  activity.onTravelScale(1.6);
  EXPECT_EQ(controller->strideLength, 0.9);
  EXPECT_EQ(controller->travelScale, 1.6);

  controller->onCalibrated(42.0, 60.0);
  EXPECT_EQ(activity.calibrations, (std::vector<std::pair<double, double>>{{42.0, 60.0}}));

  // Once the controller is gone the hub's changes go nowhere, and nothing breaks.
  auto onStride = activity.onStride;
  // The delegate was given the controller too, so both are let go before the copied callback runs.
  // That call passes only if the wiring copes with a controller that is gone.
  app.reset();
  controller.reset();
  onStride(1.1);
}

TEST_F(AppDelegateTest, HotKeyRecentersOnceAndATakenChordLeavesTheMenuEntry) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  Engine& engine = controller->engine;
  // The engine begins with a recenter under way that lasts recenterFrames frames. Feeding that
  // many at rest ends it, so the recentering seen after the key press can only come from the
  // press.
  for (int64_t i = 0; i < engine.settings.recenterFrames; ++i) {
    engine.handle({{0, 0, 0, 0, 0, 0, 0}, "plain"});
  }
  ASSERT_FALSE(engine.isRecentering());
  hotKeyBackend.press(*app->recenterHotKey()->ref());
  spin();
  EXPECT_TRUE(engine.isRecentering());

  // Another client holds Ctrl+Alt+R.
  hotKeyBackend.taken.insert({KEY_R, HotKeyModifiers{.ctrl = true, .alt = true}});
  // Set on the fixture's chair because make() copies it into the new controller. With a chair
  // running, Recenter is the first line of the menu.
  chair.status = MenuSnapshot::Status::running;
  auto other = make();
  other->applicationDidFinishLaunching();
  // A chord that cannot be registered leaves no hot key object, so callers have to expect null
  // here; the launch goes on all the same.
  EXPECT_EQ(other->recenterHotKey(), nullptr);
  EXPECT_EQ(StatusMenu::build(other->menuSnapshot()).front().action, MenuAction::recenter);
}

TEST_F(AppDelegateTest, LegacyPreferencesAreCopiedOnceAndNeverOverwrite) {
  defaults.set("welcomed", true);
  defaults.set("speed", 2.0);
  suites["studio.qemt.oskavel"] = {{"mode", std::string("Mouse")}, {"speed", 3.0}};
  // Each key shows one rule. mode is in both suites and the first gives Mouse; speed is already
  // 2.0 in the preferences, so 3.0 is not taken; edgeRamp is only in this suite and is copied;
  // somethingElse is not a known preference and stays out.
  suites["studio.qemt.varnel-chair"] = {
      {"mode", std::string("Off")}, {"edgeRamp", 20.0}, {"somethingElse", true}};
  auto app = make();
  app->applicationDidFinishLaunching();
  EXPECT_TRUE(defaults.boolValue("migratedLegacyPrefs"));
  EXPECT_EQ(defaults.stringValue("mode"), "Mouse") << "the first suite wins";
  EXPECT_EQ(defaults.doubleValue("speed"), 2.0) << "a value already present wins";
  EXPECT_EQ(defaults.doubleValue("edgeRamp"), 20.0);
  EXPECT_FALSE(defaults.has("somethingElse"));
  EXPECT_EQ(controller->engine.mode(), Mode::mouse);
  // The copied values reach the engine in the same launch, and the single edgeRamp of 20 fills
  // both numbers of the edge.
  EXPECT_EQ(controller->engine.settings.scrollRampY, (ScrollEdge{20, 20}));

  // With the key removed, a copy made whenever a value is absent would bring 20 back. It stays
  // away because migratedLegacyPrefs was stored by the first launch.
  defaults.remove("edgeRamp");
  auto again = make();
  again->applicationDidFinishLaunching();
  EXPECT_FALSE(defaults.has("edgeRamp")) << "copied once only";
}

TEST_F(AppDelegateTest, FirstRunWelcomesThenAsksForInputAccessLaterRunsOnlyAsk) {
  struct {
    const char* name;
    bool welcomed;
    bool trusted;
    std::vector<std::string> alerts;
  } cases[] = {
      {"first run, no input access",
       false,
       false,
       {"Oskavel is running", "Allow Oskavel to scroll, zoom and press keys"}},
      {"first run with input access", false, true, {"Oskavel is running"}},
      {"later run, no input access", true, false, {"Allow Oskavel to scroll, zoom and press keys"}},
      {"later run with input access", true, true, {}},
  };
  for (const auto& c : cases) {
    // A launch stores welcomed itself, so each case sets its starting point afresh.
    defaults.remove("welcomed");
    if (c.welcomed) {
      defaults.set("welcomed", true);
    }
    trusted = c.trusted;
    alerts.clear();
    auto app = make();
    app->applicationDidFinishLaunching();
    EXPECT_TRUE(alerts.empty()) << "no alert inside start-up";
    spin();
    // The comparison covers the order too: the welcome comes before the request for input access.
    EXPECT_EQ(alerts, c.alerts) << c.name;
    EXPECT_TRUE(defaults.boolValue("welcomed"));
  }
  // The ask waits as long as the welcome does: the icon is up before either alert.
  welcomeDelay = std::chrono::hours(1);
  trusted = false;
  for (bool welcomed : {false, true}) {
    defaults.set("welcomed", welcomed);
    alerts.clear();
    auto app = make();
    app->applicationDidFinishLaunching();
    spin();
    EXPECT_TRUE(alerts.empty()) << welcomed;
  }
}

TEST_F(AppDelegateTest, ChoosingAModeStoresItAndTheOpenMenuIsPatchedOrRefilled) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  QMenu& menu = *app->menu();
  // Opening takes two calls in this order: the first fills the menu, the second tells the delegate
  // that it is open and has to be kept current.
  app->menuNeedsUpdate(menu);
  app->menuWillOpen(menu);
  // Keeps the QAction pointers. If the list is equal later, the items were changed in place and
  // not made again, which would disturb a menu the user has open.
  const auto before = menu.actions();

  app->perform(MenuAction::setMode, "Off");
  EXPECT_EQ(defaults.stringValue("mode"), "Off");
  EXPECT_EQ(controller->engine.mode(), Mode::off);
  app->perform(MenuAction::setMode, "off");  // not a raw value: nothing
  EXPECT_EQ(defaults.stringValue("mode"), "Off");

  // The new mode only moves a check mark, so the lines match the old ones and the open menu keeps
  // its items.
  app->timerFired();
  EXPECT_EQ(menu.actions(), before) << "same places: the items are kept";
  for (QAction* action : menu.actions()) {
    if (StatusMenuQt::actionOf(*action) == MenuAction::setMode) {
      EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("Off"));
    }
  }

  // A running chair adds the Recenter line. The places no longer match, so changing texts in place
  // is not enough.
  controller->chair.status = MenuSnapshot::Status::running;
  app->timerFired();
  EXPECT_EQ(StatusMenuQt::read(menu), StatusMenu::build(app->menuSnapshot()))
      << "a new line: the menu is refilled";
  EXPECT_EQ(StatusMenuQt::read(menu).front().title, "Recenter (sit in your neutral pose)");

  app->menuDidClose(menu);
  EXPECT_EQ(app->openMenu(), nullptr);
  app->perform(MenuAction::quit);
  EXPECT_EQ(quits, 1);
  app->perform(MenuAction::retryKeyFetch);
  EXPECT_EQ(controller->retries, 1);
}

TEST_F(AppDelegateTest, FailingSavesShowInTheMenuAndAHistoryKeptAsideIsToldOnce) {
  defaults.set("welcomed", true);
  trusted = true;
  auto app = make();
  app->applicationDidFinishLaunching();
  spin();
  const std::string line = "\u26A0 Oskavel can't save your activity: No space left on device";
  auto shown = [&] {
    // Counts the line instead of just looking for it, so a warning shown twice would fail as well.
    const auto items = StatusMenu::build(app->menuSnapshot());
    return std::count_if(items.begin(), items.end(),
                         [&](const MenuItem& entry) { return entry.title == line; });
  };
  // Keeps the failure reported next from being printed in the test's output.
  usage->log()->saveHealth().setConsole([](const std::string&) {});
  // The words after the colon in the menu line are the system's own message for ENOSPC, so the
  // expected text depends on the platform's wording.
  usage->log()->saveHealth().failed(std::system_error(ENOSPC, std::generic_category(), "save"));
  EXPECT_EQ(shown(), 1);
  usage->log()->saveHealth().succeeded();
  EXPECT_EQ(shown(), 0) << "gone after a good save";

  alerts.clear();
  sessionsHealth.keptAside("/data/sessions.json.unreadable-20261226T120000Z");
  // With the status timer stopped, the alert can only come from the report itself and not from a
  // poll.
  EXPECT_FALSE(app->statusTimerRunning());
  ASSERT_TRUE(spinUntil([&] { return !alerts.empty(); })) << "told when it happens";
  // One more round of the status timer must not tell it a second time.
  app->timerFired();
  spin();
  EXPECT_EQ(alerts, std::vector<std::string>{"Oskavel couldn't read your activity history."});
  EXPECT_EQ(alertDetails.back(), "It was kept as /data/sessions.json.unreadable-20261226T120000Z.");
}

TEST_F(AppDelegateTest, ActivityIsMadeOnFirstUseAndPhoneChangesRefreshIt) {
  defaults.set("welcomed", true);
  {
    // In a scope of its own, so this delegate is gone before the next is made with a window to
    // open.
    auto without = make();
    without->applicationDidFinishLaunching();
    without->menuNeedsUpdate(*without->menu());
    QAction* entry = menuItem(*without->menu(), QStringLiteral("Activity\u2026"));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isEnabled()) << "no window to open";
    without->applicationWillTerminate();
  }

  int made = 0;
  FakeMenuWindow* window = nullptr;
  // Set before make(), which copies it. The delegate gets the ownership, and the test keeps a
  // plain pointer to look at the window.
  makeActivityWindow = [&]() -> std::unique_ptr<MenuWindow> {
    ++made;
    auto fresh = std::make_unique<FakeMenuWindow>();
    window = fresh.get();
    return fresh;
  };
  auto app = make();
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(activity.onSyncChange) << "the sync server's changes are wired at start-up";
  activity.onSyncChange();  // before the window exists: nothing to refresh
  EXPECT_EQ(made, 0);

  app->menuNeedsUpdate(*app->menu());
  QAction* entry = menuItem(*app->menu(), QStringLiteral("Activity\u2026"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(StatusMenuQt::actionOf(*entry), MenuAction::showActivity);
  ASSERT_TRUE(entry->isEnabled());
  // Triggered twice: the first makes the window and shows it, the second shows the same one again,
  // so made is 1 and presented is 2.
  entry->trigger();
  entry->trigger();
  EXPECT_EQ(made, 1) << "one window for the life of the process";
  ASSERT_EQ(app->activityWindow(), window);
  EXPECT_EQ(window->presented, 2);
  activity.onSyncChange();
  EXPECT_EQ(window->refreshed, 1);
  controller->chair.status = MenuSnapshot::Status::running;
  // The change is handled on the event loop, so the refresh has to be waited for.
  controller->onChange();
  EXPECT_TRUE(spinUntil([&] { return window->refreshed == 2; })) << "a chair that starts running";
  app->timerFired();
  EXPECT_EQ(window->refreshed, 2) << "nothing new for it";
  app->applicationWillTerminate();
}

TEST_F(AppDelegateTest, IconLooksFollowTheChairAndEachPictureIsHandedOverOnce) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  EXPECT_TRUE(app->look().disabled);
  EXPECT_TRUE(item->picture.disabled);
  EXPECT_FALSE(app->animationRunning());
  // The number of pictures so far. The checks below count from it, since handing over the same
  // picture again would show up only in this count.
  const int images = item->images;
  app->timerFired();
  app->timerFired();
  EXPECT_EQ(item->images, images) << "the same picture is not handed over again";

  controller->chair.status = MenuSnapshot::Status::running;
  app->timerFired();
  EXPECT_FALSE(app->look().disabled);
  EXPECT_FALSE(app->animationRunning()) << "at rest: no timer";
  // With the chair running but the mark still, no timer runs; the delegate has a watch on the
  // engine instead and is woken by it.
  EXPECT_TRUE(app->iconWaitsForTheEngine());
  EXPECT_EQ(item->images, images + 1) << "the enabled mark";
  EXPECT_EQ(item->picture, MarkPicture{});

  app->animTick();  // no scrolling, no recenter: nothing new
  EXPECT_EQ(item->images, images + 1);

  app->perform(MenuAction::setMode, "Off");
  EXPECT_TRUE(app->look().disabled);
  EXPECT_FALSE(app->animationRunning());
  EXPECT_FALSE(app->iconWaitsForTheEngine()) << "nothing to animate in Off mode";
  // The watch has to be given up as well, or the engine would go on waking an icon that has
  // nothing to show.
  EXPECT_TRUE(controller->watches.empty());
  EXPECT_EQ(item->images, images + 2) << "back to the disabled mark";
  EXPECT_TRUE(item->picture.disabled);
}

// The tooltip is the menu's status line, whatever the state (its stood-up line is
// shown in TrayIconStateTest).
TEST_F(AppDelegateTest, TheTooltipSaysWhatTheMenuSays) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  struct Case {
    const char* name;
    std::function<void(ChairSnapshot&)> set;
    QString tooltip;
  };
  const Case cases[] = {
      {"searching", [](ChairSnapshot&) {},
       QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)")},
      {"demo",
       [](ChairSnapshot& c) {
         c.status = MenuSnapshot::Status::running;
         c.isDemo = true;
         c.demoActivity = "Leaning forward";
       },
       QStringLiteral("Demo mode (no chair connected)")},
      {"connected",
       [](ChairSnapshot& c) {
         c.status = MenuSnapshot::Status::running;
         c.label = "Oskavel 1";
         c.onWifi = true;
       },
       QStringLiteral("Connected: Oskavel 1 (Wi-Fi)")},
      {"needs keys",
       [](ChairSnapshot& c) {
         c.status = MenuSnapshot::Status::needsKeys;
         c.label = "Oskavel 2";
       },
       QStringLiteral("Oskavel 2 needs its keys")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty snapshot, so the demo's fields do not reach the connected
    // case.
    controller->chair = ChairSnapshot{};
    c.set(controller->chair);
    app->timerFired();
    EXPECT_EQ(item->toolTip, c.tooltip);
    // In the words of the menu's status line.
    QMenu& menu = *app->menu();
    app->menuNeedsUpdate(menu);
    const auto shown = StatusMenuQt::read(menu);
    // The status line is an entry that cannot be clicked, so both the disabled state and the title
    // have to match.
    EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                           [&](const MenuItem& line) {
                             return !line.enabled() && line.title == c.tooltip.toStdString();
                           }),
              shown.end());
  }
}

// Without a tray, the window stands in for it: closing it asks, and quits only when
// the user says so.
TEST_F(AppDelegateTest, ClosingTheWindowWithoutATrayAsksWhetherToQuit) {
  defaults.set("welcomed", true);
  for (int answer : {Alert::firstButton, Alert::secondButton}) {
    SCOPED_TRACE(answer);
    auto app = make();
    app->applicationDidFinishLaunching();
    spin();
    quits = 0;
    alerts.clear();
    alertAnswer = answer;
    // Checked first because calling an empty callback would throw.
    ASSERT_TRUE(item->onCloseRequest) << "the delegate follows the window's closing";
    item->onCloseRequest();
    EXPECT_EQ(alerts, std::vector<std::string>{"Quit Oskavel?"});
    EXPECT_EQ(alertButtons.back(), (QStringList{QStringLiteral("Quit"), QStringLiteral("Cancel")}));
    // Quit is the first button and Cancel the second, so the first answer quits once and the
    // second not at all.
    EXPECT_EQ(quits, answer == Alert::firstButton ? 1 : 0);
    app->applicationWillTerminate();
  }
}

// The mark's timer runs while it moves: scrolling wakes it through the engine watch,
// and back at rest it stops and the icon waits for the engine again.
TEST_F(AppDelegateTest, TheAnimationTimerRunsOnlyWhileTheMarkMoves) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  controller->chair.status = MenuSnapshot::Status::running;
  app->timerFired();
  ASSERT_TRUE(app->iconWaitsForTheEngine());
  // The watch reports movement, but no scrolling and no recenter is under way, so the timer stays
  // off.
  controller->engineMoved();
  EXPECT_FALSE(app->animationRunning()) << "sitting still wakes nothing";

  // The demo's first four seconds: sitting still, then leaning forward past the edge.
  controller->withEngine([](Engine& engine) {
    // Steps of 0.01 s: the 400 frames cover the script from 0 to 3.99 s.
    for (int i = 0; i < 400; ++i) {
      engine.handle(OskavelFrame{DemoScript::pose(i * 0.01).angles, "demo"});
    }
  });
  controller->engineMoved();
  EXPECT_TRUE(app->animationRunning()) << "scrolling";
  EXPECT_FALSE(app->iconWaitsForTheEngine());
  ASSERT_TRUE(app->shownIcon().has_value());
  // The key holds the horizontal offset, the vertical offset and the disabled state. Leaning
  // forward scrolls up or down, so the second one has left zero.
  EXPECT_NE(std::get<1>(*app->shownIcon()), 0) << "the first frame is drawn at once";

  controller->withEngine([](Engine& engine) { engine.recenter(); });  // no more scrolling
  // While the timer runs it is the tick that notices the mark is at rest. It stops the timer and
  // puts the watch back, so no report from the engine is needed here.
  app->animTick();
  EXPECT_FALSE(app->animationRunning()) << "at rest again";
  EXPECT_TRUE(app->iconWaitsForTheEngine());
  EXPECT_EQ(app->shownIcon(), (AppDelegate::IconKey{0, 0, false}));
}

// Nothing polls while nobody looks: the chair's changes come as change notifications,
// and the status timer runs only while the menu is open.
TEST_F(AppDelegateTest, TheIconAndMenuFollowTheChangeNotificationWithoutTheStatusTimer) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  EXPECT_FALSE(app->statusTimerRunning()) << "no chair, no menu: nothing to poll";
  const QString searching = item->toolTip;
  controller->chair.status = MenuSnapshot::Status::running;
  controller->onChange();  // as the controller's reader thread calls it
  // The notification may come from another thread, so the tooltip changes once the event loop has
  // taken it up.
  ASSERT_TRUE(spinUntil([&] { return item->toolTip != searching; }));
  EXPECT_FALSE(app->statusTimerRunning());

  QMenu& menu = *app->menu();
  app->menuNeedsUpdate(menu);
  app->menuWillOpen(menu);
  EXPECT_TRUE(app->statusTimerRunning()) << "an open menu is kept current";
  controller->chair.status = MenuSnapshot::Status::searching;
  controller->onChange();
  ASSERT_TRUE(spinUntil([&] { return item->toolTip == searching; }));
  EXPECT_EQ(StatusMenuQt::read(menu), StatusMenu::build(app->menuSnapshot()));
  app->menuDidClose(menu);
  EXPECT_FALSE(app->statusTimerRunning());
}

TEST_F(AppDelegateTest, ATrayThatComesOrGoesGetsTheStatusItemMadeAgain) {
  defaults.set("welcomed", true);
  ManualTrayHost host(false);  // the panel starts after Oskavel
  trayHost = &host;
  auto app = make();
  app->applicationDidFinishLaunching();
  ASSERT_EQ(itemsMade, 1);
  EXPECT_FALSE(item->isTray());

  host.set(true);
  // The new item is there as soon as set() returns; no event has to be run first.
  ASSERT_EQ(itemsMade, 2);
  EXPECT_TRUE(app->statusItem()->isTray());
  EXPECT_EQ(item->menu, app->menu());
  // A new fake counts from zero, so 1 means the mark was handed to this item exactly once.
  EXPECT_EQ(item->images, 1) << "the new item gets the mark at once";
  EXPECT_EQ(item->toolTip, QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)"));
  host.set(true);
  EXPECT_EQ(itemsMade, 2) << "nothing changed";

  host.set(false);  // the panel went away
  ASSERT_EQ(itemsMade, 3);
  EXPECT_FALSE(app->statusItem()->isTray());
  EXPECT_EQ(item->images, 1);
  app->setShowInDock(true);
  EXPECT_EQ(item->showInTaskbar, true) << "the current window follows showInDock";
  // The host outlives the delegate here, so the delegate has to end its subscription when it goes,
  // or the next set() would call into a destroyed object.
  app.reset();
  host.set(true);  // after the delegate has gone: nothing happens
  EXPECT_EQ(itemsMade, 3);
}

// A tray that answers over D-Bus takes a moment at start: the status item waits for
// its answer, so no window stands in for a tray that is there; a reopen meanwhile
// opens the menu once the item is made.
TEST_F(AppDelegateTest, TheStatusItemWaitsForTheTraysFirstAnswer) {
  defaults.set("welcomed", true);
  for (bool present : {true, false}) {
    // The second false means that the host has not answered yet. settle() gives the answer, which
    // is not the same as knowing that there is no tray.
    ManualTrayHost host(false, false);
    trayHost = &host;
    itemsMade = 0;
    auto app = make();
    int told = 0;
    // Adds the pictures the item has at that moment, which checks two things in one number: told
    // before the icon it would stay 0, told twice it would reach 2.
    app->onStatusItemMade = [&] { told += item->images; };
    app->applicationDidFinishLaunching();
    spin();
    EXPECT_EQ(itemsMade, 0) << present;
    EXPECT_EQ(app->statusItem(), nullptr) << present;
    // There is no item to open yet, so the delegate has to remember the request until settle()
    // lets it make one.
    app->reopen();

    host.settle(present);
    ASSERT_EQ(itemsMade, 1) << present;
    EXPECT_EQ(app->statusItem()->isTray(), present);
    EXPECT_EQ(item->menu, app->menu());
    EXPECT_EQ(item->images, 1) << "the item gets the mark at once";
    EXPECT_EQ(item->toolTip, QStringLiteral("Looking for Oskavel\u2026 (plug in its USB cable)"));
    EXPECT_EQ(item->opened, 1) << "the reopen that waited";
    EXPECT_EQ(told, 1) << "told once, with the icon on the item";
    app.reset();
  }
}

TEST_F(AppDelegateTest, ATrayThatDoesNotAnswerGetsTheWindowAfterAMomentThenItsAnswer) {
  defaults.set("welcomed", true);
  ManualTrayHost host(false, false);
  trayHost = &host;
  // The wait is over on the next turn of the event loop, so the window comes without any answer
  // from the host.
  trayAnswerWait = std::chrono::milliseconds(0);
  auto app = make();
  app->applicationDidFinishLaunching();
  ASSERT_TRUE(spinUntil([&] { return itemsMade == 1; }));
  EXPECT_FALSE(item->isTray()) << "no tray known: the window";
  EXPECT_EQ(item->images, 1);
  // Further turns make no second item: the wait runs out once.
  spin();
  EXPECT_EQ(itemsMade, 1);

  // The answer still counts after the wait has run out, and the window is replaced by a tray icon.
  host.settle(true);  // the late answer
  ASSERT_EQ(itemsMade, 2);
  EXPECT_TRUE(app->statusItem()->isTray());
}

TEST_F(AppDelegateTest, WithReducedMotionTheMarkRestsOffCentreInsteadOfBobbing) {
  defaults.set("welcomed", true);
  // Quarter points toward the scrolling at the first frame: reduced, the mark rests
  // 2 points off centre at once; otherwise it starts to bob from the centre.
  struct Case {
    bool reduce;
    int least, most;
  };
  // Offsets are in quarter points, so 8 is the full 2 points. With reduced motion it has to be
  // exactly that at the first frame; otherwise the mark is still on its way, somewhere from 1 to
  // 7.
  for (const Case& c : {Case{true, 8, 8}, Case{false, 1, 7}}) {
    SCOPED_TRACE(c.reduce ? "reduced" : "full motion");
    FixedMotionPreference preference(c.reduce);
    motion = &preference;
    auto app = make();
    app->applicationDidFinishLaunching();
    controller->chair.status = MenuSnapshot::Status::running;
    app->timerFired();
    // The demo's first four seconds: sitting still, then leaning forward past the edge.
    controller->withEngine([](Engine& engine) {
      for (int i = 0; i < 400; ++i) {
        engine.handle(OskavelFrame{DemoScript::pose(i * 0.01).angles, "demo"});
      }
    });
    // Draws one frame by hand, so the offset does not depend on how much time has passed.
    app->animTick();
    ASSERT_TRUE(app->shownIcon().has_value());
    const auto [dx, dy, disabled] = *app->shownIcon();
    EXPECT_EQ(dx, 0);
    // The size alone is compared, so the test holds whichever way the mark points.
    EXPECT_GE(std::abs(dy), c.least);
    EXPECT_LE(std::abs(dy), c.most);
  }
}

// The click goes from the notifier through Usage to the delegate, which opens the item's menu just
// as reopen() does.
TEST_F(AppDelegateTest, AReminderClickOpensTheStatusMenu) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  notifier->click("oskavel-reminder-2026-12-21");
  EXPECT_EQ(item->opened, 1);
  app->reopen();
  EXPECT_EQ(item->opened, 2);
}

TEST_F(AppDelegateTest, ALaterLaunchHandsASignInRedirectToTheAccountElseOpensTheMenu) {
  defaults.set("welcomed", true);
  auto app = make();
  app->applicationDidFinishLaunching();
  const std::string redirect = "oskavel://auth-callback?code=abc&state=xyz";
  // The redirect is found although another word stands before it, and it reaches the account
  // unchanged, with its query.
  app->handleRequest({QStringLiteral("--verbose"), QString::fromStdString(redirect)});
  EXPECT_EQ(services.callbacks, std::vector<std::string>{redirect});
  EXPECT_EQ(item->opened, 0) << "a redirect opens no menu";

  app->handleRequest({QStringLiteral("show-menu")});
  // An address that is not the sign-in callback is not given to the account; like show-menu it
  // opens the menu.
  app->handleRequest({QStringLiteral("oskavel://elsewhere")});
  EXPECT_EQ(item->opened, 2);
  EXPECT_EQ(services.callbacks.size(), 1u);

  // A login launch while this one runs (the autostart entry) changes nothing.
  app->handleRequest({QStringLiteral("--login")});
  EXPECT_EQ(item->opened, 2);
}

TEST_F(AppDelegateTest, AnUpdateTheCheckFoundIsOfferedFromTheMenu) {
  defaults.set("welcomed", true);
  LocalHttpsServer feed;
  // Version 9.0 is newer than the 0.1.0 set below, so the check has something to offer.
  feed.serve("/appcast.json", {200, R"({"version":"9.0","url":"https://127.0.0.1/o.zip"})"});
  NetworkThread network;
  UpdateCheckEnvironment checkEnvironment;
  checkEnvironment.network = &network;
  checkEnvironment.manifestURL = QUrl(QString::fromStdString(feed.url("/appcast.json")));
  checkEnvironment.currentVersion = QStringLiteral("0.1.0");
  // The check has its own alert function, which adds to the same list as the fixture's. That is
  // how a silent check can be seen to show nothing.
  checkEnvironment.runAlert = [this](const Alert& alert) {
    alerts.push_back(alert.messageText.toStdString());
    return Alert::secondButton;
  };
  checkEnvironment.tls = feed.clientConfiguration();
  // Declared after the feed and the network thread and before the delegate, so it goes before what
  // it uses and after what uses it.
  UpdateCheck check(checkEnvironment);
  updates = &check;
  auto app = make();
  app->applicationDidFinishLaunching();

  auto titles = [&] {
    std::vector<std::string> found;
    for (const auto& entry : StatusMenu::build(app->menuSnapshot())) {
      found.push_back(entry.title);
    }
    return found;
  };
  const std::string offer = "Update to Oskavel 9.0\u2026";
  auto offered = [&] {
    // titles() makes a new vector at each call, so one is kept: begin() and end() from two calls
    // would belong to different vectors.
    const auto all = titles();
    return std::find(all.begin(), all.end(), offer) != all.end();
  };
  EXPECT_FALSE(offered());
  // false makes the check silent: a find shows up in the menu and not in an alert.
  check.check(false);
  ASSERT_TRUE(spinUntil([&] { return offered(); }));
  EXPECT_TRUE(alerts.empty()) << "a silent check shows nothing";

  // Uses what the check has already found, so the alert is there at once without waiting for the
  // feed.
  app->perform(MenuAction::installAvailableUpdate);
  EXPECT_EQ(alerts, std::vector<std::string>{"Update available: Oskavel 9.0"});

  // The General tab's button asks the feed again and answers in an alert.
  const int requests = feed.requests("/appcast.json");
  app->checkForUpdates();
  ASSERT_TRUE(spinUntil([&] { return alerts.size() == 2; }));
  // Exactly one more request shows that the button asked the feed anew instead of repeating the
  // earlier find.
  EXPECT_EQ(feed.requests("/appcast.json"), requests + 1);
  EXPECT_EQ(alerts[1], "Update available: Oskavel 9.0");
}

}  // namespace
}  // namespace oskavel::test

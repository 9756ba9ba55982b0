/*
 * Drives the usage service by hand: the test sets the clock, and the fixture's hourly heartbeat
 * leaves ticks to explicit calls, except in the test of the timer itself. A tick takes figures
 * from the scripted source, which then falls back to zeros, and the service adds them to the log
 * shared with the fixture. Assertions read that log, the recorded callbacks, or the log and marker
 * files in the temporary directory. start comes before any tick, and its launch record arrives
 * later through the event loop, so tests that depend on it spin until pendingEntry is empty.
 */
#include "usage/Usage.h"

#include <thread>

#include "platform/DataFile.h"
#include "usage/UsageFile.h"
#include "usage/UsageFixture.h"

namespace oskavel::test {
namespace {

using UsageHeartbeat = UsageFixture;

TEST_F(UsageHeartbeat, DrainsTheControllerIntoTheLogAndActivityOnEveryTick) {
  auto usage = make();
  std::vector<ActivityFigures> recorded;
  usage->recordActivity = [&](const ActivityFigures& f) { recorded.push_back(f); };
  usage->start(source);

  // The first three figures are the seconds the log adds up as connected, active and game time.
  // The serial is lower case on purpose of the check below: the activity record passes it on as it
  // came, while the log stores AB-CD.
  source->next = {10, 6, 2, 14, 9.5, std::string("ab-cd")};
  advance(10);
  usage->tick();
  advance(10);
  usage->tick();  // nothing gathered: still recorded, with zeros

  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0], (ActivityFigures{10, 6, 2, 14, 9.5, std::string("ab-cd"), "legTravel-1",
                                          noon() + std::chrono::seconds(10)}));
  // Taking the figures cleared the source, so the second record has zeros and no serial, but its
  // own time, 20 s after noon. The day's totals therefore stay at 10, 6 and 2.
  EXPECT_EQ(recorded[1], (ActivityFigures{0, 0, 0, 0, 0, std::nullopt, "legTravel-1",
                                          noon() + std::chrono::seconds(20)}));
  const UsageDay today = log->today(now);
  EXPECT_EQ(today.connectedSeconds, 10);
  EXPECT_EQ(today.activeSeconds, 6);
  EXPECT_EQ(today.gameSeconds, 2);
  EXPECT_EQ(today.serials, std::vector<std::string>{"AB-CD"});
}

TEST_F(UsageHeartbeat, CountsASessionAfterMoreThanTwoMinutesWithoutTheChair) {
  auto usage = make();
  usage->start(source);
  // Seconds after start of each tick and whether the chair was live in it.
  const std::pair<double, bool> ticks[] = {
      {10, true},    // first live tick: a session
      {20, false},   //
      {130, true},   // 120 s after the last live tick: the same session
      {140, false},  //
      {271, true},   // 141 s later: a new session
      {281, true},   // still live: nothing new
  };
  // Running totals for the day, not additions per tick. The limit is strict: 130 - 10 = 120 s
  // keeps the session, 271 - 130 = 141 s opens the second one.
  const std::vector<int64_t> expected = {1, 1, 1, 1, 2, 2};
  for (size_t i = 0; i < std::size(ticks); ++i) {
    // Set from noon each time, not advanced, so the table's offsets do not add up.
    now = noon() +
          std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(ticks[i].first));
    source->next.live = ticks[i].second ? 10 : 0;
    usage->tick();
    EXPECT_EQ(log->today(now).sessions, expected[i]) << "tick " << i;
  }
}

TEST_F(UsageHeartbeat, SavesAtMostEveryMinuteAndCreditsTheNetworkEveryFiveMinutes) {
  auto usage = make();
  usage->start(source);
  const auto file = dir.path() / "usage.json";
  // The launch record saves the log too. Were it still outstanding, it could put the file back
  // after the removal below, and the checks could not tell whose save they see.
  ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));
  std::filesystem::remove(file);

  advance(10);
  usage->tick();  // the first tick saves and fingerprints at once
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(usage->network(), "net-home");
  // The first check credits the 10 s since start to the network it finds.
  EXPECT_EQ(log->today(now).networkSeconds.at("net-home"), 10);

  std::filesystem::remove(file);
  log->count(UsageLog::Count::click, now);  // something to save (an unchanged log is not)
  advance(50);
  usage->tick();
  EXPECT_FALSE(std::filesystem::exists(file)) << "50 s after the last save";
  advance(10);
  usage->tick();
  EXPECT_TRUE(std::filesystem::exists(file)) << "60 s after the last save";

  // The clock goes from 70 s to 310 s after start, exactly 300 s after the check at 10 s, so the
  // next check is due in this tick.
  advance(240);
  usage->tick();
  EXPECT_EQ(log->today(now).networkSeconds.at("net-home"), 310) << "10 + 300 s since the check";
}

TEST_F(UsageHeartbeat, TheTimerRunsTheHeartbeatOnTheMainLoop) {
  auto usage = make();
  usage->start(source);
  EXPECT_EQ(source->takes, 0) << "no heartbeat inside start";
  // The fixture's heartbeat is an hour; a short one shows the timer drives it.
  auto quick = [&] {
    // This service shares the log and the source with the first one, whose timer is an hour away,
    // so the takes counted below come from the 10 ms timer.
    Usage::Environment environment;
    environment.now = [this] { return now; };
    environment.heartbeat = std::chrono::milliseconds(10);
    environment.launchRecordDelay = std::chrono::milliseconds(0);
    return std::make_unique<Usage>(log, defaults, dir.path(), environment);
  }();
  quick->start(source);
  // Two takes, not one, show that the timer repeats. The wait runs the event loop, without which
  // no timer fires.
  EXPECT_TRUE(spinUntil([&] { return source->takes >= 2; }));
  EXPECT_TRUE(quick->isRunning());
}

TEST_F(UsageHeartbeat, ForgetsAControllerThatIsGone) {
  auto usage = make();
  auto gone = std::make_shared<ScriptedUsageSource>();
  int recorded = 0;
  usage->recordActivity = [&](const ActivityFigures&) { ++recorded; };
  usage->start(gone);
  // This was the test's own reference. A service that kept the source alive would still drain it
  // in tick and in stop, and recorded would not stay 0.
  gone.reset();
  usage->tick();
  usage->stop();
  EXPECT_EQ(recorded, 0);
  EXPECT_FALSE(std::filesystem::exists(usage->markerPath()));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "usage.json")) << "stop still saves";
}

TEST_F(UsageHeartbeat, StopRunsALastHeartbeatSavesAndRemovesTheMarker) {
  auto usage = make();
  usage->start(source);
  EXPECT_TRUE(std::filesystem::exists(usage->markerPath()));
  // Set after start and with no tick in between, so the 7 s can reach the file only through the
  // heartbeat that stop runs before it saves.
  source->next.live = 7;
  usage->stop();
  EXPECT_FALSE(std::filesystem::exists(usage->markerPath()));
  const auto stored = UsageFile::decode(*DataFile::read(dir.path() / "usage.json"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->days.at("2026-12-21").connectedSeconds, 7);
}

TEST_F(UsageHeartbeat, TheMarkerIsThereAtOnceAndOnlyItsFlushWaitsOffTheMainThread) {
  // Whatever stood under the name before (a crash's marker) is replaced.
  DataFile::writeAtomically(dir.path() / "running", "left over");
  auto usage = make();
  usage->start(source);
  EXPECT_EQ(DataFile::read(usage->markerPath()), std::optional<std::string>(""))
      << "in place before start returns";
  ASSERT_EQ(background.size(), 1u) << "its way to the disk is handed off";
  background.front()();
  EXPECT_TRUE(std::filesystem::exists(usage->markerPath()));

  // A flush that runs late, after the stop, brings no marker back.
  usage->stop();
  // Both services hand their jobs to the fixture's vector, which also keeps the one already run.
  // Two entries thus mean one job per start and none from stop, and the last entry is this
  // service's flush.
  auto late = make();
  late->start(source);
  late->stop();
  ASSERT_EQ(background.size(), 2u);
  background.back()();
  EXPECT_FALSE(std::filesystem::exists(late->markerPath()));
}

using UsageLaunch = UsageFixture;

TEST_F(UsageLaunch, RecordsHowItWasLaunchedAndWhetherThePreviousRunCrashed) {
  struct {
    const char* name;
    bool markerLeft;
    bool relaunch;
    std::optional<double> uptime;
    bool atLogin;
    const char* entry;
  } cases[] = {
      {"by hand after a clean quit", false, false, 3600, false, "manual"},
      {"less than 180 s after boot", false, false, 100, false, "login"},
      {"by the autostart entry", false, false, 3600, true, "login"},
      {"uptime unknown", false, false, std::nullopt, false, "manual"},
      {"by the updater", false, true, 100, false, "update"},
      {"by the updater at login", false, true, 3600, true, "update"},
      {"after a run that was killed", true, false, 3600, false, "manual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropping a service without stop leaves its marker behind. Without this wipe the next case
    // would read as a crash, and its launch count would include the earlier cases.
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    if (c.markerLeft) {
      DataFile::writeAtomically(dir.path() / "running", "");
    }
    if (c.relaunch) {
      defaults.set("relaunchAfterUpdate", true);
    }
    uptime = c.uptime;
    // make copies this flag into the environment, so it has to be set first. The uptime is read
    // through a callback when the service asks.
    atLogin = c.atLogin;
    auto usage = make();
    usage->start(source);
    // The kind of launch is settled inside start, while its entry in the log waits for the event
    // loop. An update outranks both signs of a login, the short uptime and the autostart flag.
    EXPECT_EQ(usage->pendingEntry(), c.entry);
    // start uses up the flag, so that a later launch is not taken for an update.
    EXPECT_FALSE(defaults.has("relaunchAfterUpdate"));
    ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));
    const UsageDay today = log->today(now);
    EXPECT_EQ(today.launches, (std::map<std::string, int64_t>{{c.entry, 1}}));
    EXPECT_EQ(today.crashed, c.markerLeft);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "usage.json")) << "the launch is saved";
  }
}

TEST_F(UsageLaunch, AStartAfterAKilledRunSeesTheMarkerACleanStopDoesNotLeaveIt) {
  {
    auto first = make();
    first->start(source);
    ASSERT_TRUE(spinUntil([&] { return !first->pendingEntry(); }));
    // Killed: no stop.
  }
  auto second = make();
  second->start(source);
  ASSERT_TRUE(spinUntil([&] { return !second->pendingEntry(); }));
  EXPECT_TRUE(log->today(now).crashed);
  second->stop();

  now += std::chrono::hours(24);  // a fresh day shows whether this launch crashed
  auto third = make();
  third->start(source);
  ASSERT_TRUE(spinUntil([&] { return !third->pendingEntry(); }));
  EXPECT_EQ(log->today(now).launches.at("manual"), 1);
  EXPECT_FALSE(log->today(now).crashed) << "after a clean stop";
}

using UsageSwitches = UsageFixture;

TEST_F(UsageSwitches, AbsentOrOddValuesReadAsOnAndSharingOffDropsPendingDays) {
  auto usage = make();
  EXPECT_TRUE(usage->sharing());
  EXPECT_TRUE(usage->remindersOn());
  // Both values would turn the switch off if they were converted to a bool; only a stored bool
  // counts.
  defaults.set("shareUsage", std::string("no"));
  defaults.set("reminders", int64_t{0});
  EXPECT_TRUE(usage->sharing()) << "a value that is not a bool reads as on";
  EXPECT_TRUE(usage->remindersOn());

  log->addTime(30, 20, 0, std::nullopt, now);
  ASSERT_FALSE(log->pendingDays(now).empty());
  // Switching sharing off also discards what was waiting to be sent, so the 30 s logged above
  // cannot go out later.
  usage->setSharing(false);
  EXPECT_FALSE(usage->sharing());
  EXPECT_TRUE(log->pendingDays(now).empty());
  usage->setRemindersOn(false);
  EXPECT_FALSE(usage->remindersOn());
}

TEST_F(UsageSwitches, AServiceMadeOffTheMainThreadStillTimesOnIt) {
  std::unique_ptr<Usage> usage;
  std::thread output([&] { usage = make(false); });
  // The join comes before the pointer is read here, since the other thread writes it.
  output.join();
  EXPECT_EQ(usage->thread(), QCoreApplication::instance()->thread())
      << "its timers belong to the main thread";
}

}  // namespace
}  // namespace oskavel::test

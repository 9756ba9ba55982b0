// The Activity window's model: what one reload reads from the session log, the usage
// history, the sync server and the controller.
#include "activity/window/ActivityModel.h"

#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include "activity/window/ActivityFixture.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks what an ActivityModel publishes after it reads the fixture's log, usage history, phones,
// chair and hub. The constructor already does a first read, so a test fills the sources before it
// builds the model, or changes them afterwards and calls reload(). Time comes from the fixture as
// well: now0 is the starting moment and offset moves the clock on in seconds, so an expiry or the
// next day needs no waiting. Counts of the changed signal show whether a read or a choice reached
// the view.
class ActivityModelTest : public ::testing::Test, public ActivityFixture {};

// The thirty days include today: 4 February plus 29 days is 5 March. The range of 14 limits
// shown(), not days(), which keeps its thirty entries.
TEST_F(ActivityModelTest, EmptySourcesGiveThirtyDaysOfZeros) {
  ActivityModel model(sources());
  ASSERT_EQ(model.days().size(), 30u);
  for (const ChairDay& d : model.days()) {
    EXPECT_EQ(d.moving, 0);
    EXPECT_EQ(d.steps, 0);
    EXPECT_EQ(d.sessions, 0);
  }
  EXPECT_TRUE(model.sessions().empty());
  EXPECT_EQ(model.range(), 14);
  EXPECT_EQ(model.metric(), ActivityModel::Metric::steps);
  EXPECT_EQ(model.today().day, "2025-03-05") << "today is the last day, not the empty fallback";
  EXPECT_EQ(model.days().front().day, "2025-02-04");
  EXPECT_EQ(model.streak(), 0);
}

// usageMinutes takes the days back, then two figures in minutes. For three days back these are 12
// and 3, so moving is (12 + 3) * 60 = 900 s and game is 3 * 60 = 180 s. A day filled from the
// history has no connected time, steps or distance.
TEST_F(ActivityModelTest, UsageHistoryFillsOnlyDaysWithoutSessions) {
  usageMinutes(3, 12, 3);
  usageMinutes(2, 40, 0);
  log.insert(session(todayStart - 2 * day + 9 * 3600, 1, 60));  // 60 s moving
  ActivityModel model(sources());
  const auto& days = model.days();
  const ChairDay& fromHistory = days[days.size() - 4];
  EXPECT_EQ(fromHistory.day, "2025-03-02");
  EXPECT_DOUBLE_EQ(fromHistory.moving, 900);
  EXPECT_DOUBLE_EQ(fromHistory.game, 180);
  EXPECT_EQ(fromHistory.connected, 0);
  EXPECT_EQ(fromHistory.steps, 0);
  EXPECT_EQ(fromHistory.meters, 0);
  // This day has both sources: 40 minutes of usage would give 2400 s, yet the one logged minute
  // stands, so the two are not added up.
  const ChairDay& withSession = days[days.size() - 3];
  EXPECT_EQ(withSession.sessions, 1);
  EXPECT_DOUBLE_EQ(withSession.moving, 60) << "the log's figures win over the history";

  ActivityModel withoutUsage(sources(true, false));
  EXPECT_EQ(withoutUsage.days()[days.size() - 4].moving, 0);
}

TEST_F(ActivityModelTest, ListsSessionsThatMovedOrSteppedInTheLastFourteenDays) {
  struct Case {
    const char* name;
    ChairSession session;
    bool listed;
  };
  // It begins well outside the fortnight, so it is listed only if the end, not the start, is what
  // counts.
  ChairSession endedJustInside = session(now0 - 16 * day, 2, 40);
  endedJustInside.end = Date{now0 - 14 * day + 3600};  // ended 13 days 23 hours ago
  ChairSession endedJustOutside = session(now0 - 15 * day, 2, 40);
  endedJustOutside.end = Date{now0 - 14 * day - 1};
  const Case cases[] = {
      {"29 s moving, no steps", session(now0 - 3600, 1, 29), false},
      {"30 s moving", session(now0 - 3000, 1, 30), true},
      {"no movement, one step", session(now0 - 2400, 1, 0, 1), true},
      {"ended 13 d 23 h ago, started earlier", endedJustInside, true},
      {"ended 14 d and 1 s ago", endedJustOutside, false},
  };
  for (const Case& c : cases) {
    log.insert(c.session);
  }
  ActivityModel model(sources());
  std::set<std::string> listed;
  for (const auto& s : model.sessions()) {
    listed.insert(s.id);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(listed.count(c.session.id) == 1, c.listed) << c.name;
  }
}

// The starts are an hour apart and the last comes 44 hours after the first, so the whole set lies
// within the fortnight and only the limit of thirty cuts it. Of 45 sessions the first 15 drop out,
// which is why entry i matches ids[15 + i].
TEST_F(ActivityModelTest, KeepsTheLastThirtyQualifyingSessionsInStoredOrder) {
  std::vector<std::string> ids;
  for (int i = 0; i < 45; ++i) {
    ChairSession s = session(now0 - 10 * day + i * 3600, 2, 45);
    ids.push_back(s.id);
    log.insert(s);
  }
  ActivityModel model(sources());
  ASSERT_EQ(model.sessions().size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(model.sessions()[i].id, ids[15 + i]);
  }
}

TEST_F(ActivityModelTest, RangeAndMetricShapeTheChart) {
  log.insert(session(todayStart + 3600, 2, 45, 617));  // 90 s moving, 1,234 steps
  ActivityModel model(sources());
  int notices = 0;
  QObject::connect(&model, &ActivityModel::changed, [&notices] { ++notices; });

  EXPECT_EQ(model.shown().size(), 14u);
  EXPECT_EQ(model.shown().back().day, "2025-03-05");
  EXPECT_DOUBLE_EQ(model.value(model.today()), 1234);
  model.setRange(30);
  EXPECT_EQ(model.shown().size(), 30u);
  model.setMetric(ActivityModel::Metric::minutes);
  // The session is 2 times 45 s of movement, and 90 s are 1.5 minutes.
  EXPECT_DOUBLE_EQ(model.value(model.today()), 1.5);
  EXPECT_EQ(notices, 2) << "each choice notifies the view";
  EXPECT_EQ(ActivityModel::rawValue(ActivityModel::Metric::steps), u"Steps"_s);
  EXPECT_EQ(ActivityModel::rawValue(ActivityModel::Metric::minutes), u"Minutes"_s);
}

TEST_F(ActivityModelTest, PhonesAndCodeComeFromTheSyncServer) {
  phones.paired = {{"phone-1", "Anna's phone", std::string(64, 'a'), Date{now0 - day}, {}},
                   {"phone-2", "iPhone", std::string(64, 'b'), Date{now0 - day}, Date{now0 - 60}}};
  phones.online = {"phone-2"};
  phones.listening = false;
  ActivityModel model(sources());
  ASSERT_EQ(model.devices().size(), 2u);
  EXPECT_EQ(model.devices()[0].name, "Anna's phone");
  EXPECT_EQ(model.online(), std::set<std::string>{"phone-2"});
  EXPECT_FALSE(model.listening());
  EXPECT_FALSE(model.code());

  model.pair();
  ASSERT_TRUE(model.code());
  EXPECT_EQ(model.code()->code, "042917");
  // A code opened at offset 0 lasts 300 s: one second before that a reload still publishes it, one
  // second after it does not.
  offset = 299;
  model.reload();
  EXPECT_TRUE(model.code());
  offset = 301;
  model.reload();
  EXPECT_FALSE(model.code()) << "the first reload after the expiry publishes none";

  model.pair();
  model.cancelPairing();
  EXPECT_FALSE(model.code());
  model.forget("phone-1");
  ASSERT_EQ(model.devices().size(), 1u);
  EXPECT_EQ(model.devices()[0].id, "phone-2");
  // The expiry adds no closePairing to the list: the model stops publishing the old code by
  // itself, and only cancelPairing() leads to that call.
  EXPECT_EQ(phones.calls, (std::vector<std::string>{"openPairing", "openPairing", "closePairing",
                                                    "forget phone-1"}));
}

TEST_F(ActivityModelTest, ChairConnectedOnlyWhileRunning) {
  ActivityModel model(sources());
  EXPECT_FALSE(model.chairConnected());
  chair.running = true;
  model.reload();
  EXPECT_TRUE(model.chairConnected());

  // The first argument leaves the controller out; with nobody to ask, both answers are false.
  ActivityModel noController(sources(false));
  EXPECT_FALSE(noController.chairConnected());
  EXPECT_FALSE(noController.calibrating());
}

TEST_F(ActivityModelTest, CalibrationResultAndStateComeFromTheHub) {
  ActivityModel model(sources());
  EXPECT_FALSE(model.calibrated());
  EXPECT_FALSE(model.calibrationResult());
  hub.applyCalibration(12, 60);
  model.reload();
  EXPECT_TRUE(model.calibrated());
  ASSERT_TRUE(model.calibrationResult());
  EXPECT_EQ(model.calibrationResult()->rfind("Calibrated: ", 0), 0u);
}

TEST_F(ActivityModelTest, StreakCountsUsedDaysEndingToday) {
  for (int back = 0; back < 3; ++back) {
    log.insert(session(todayStart - back * day + 9 * 3600, 3, 50));  // 150 s moving
  }
  ActivityModel model(sources());
  EXPECT_EQ(model.streak(), 3);
}

// A reload reads every source again but tells the view only when something it shows
// differs: the same figures twice redraw nothing.
TEST_F(ActivityModelTest, AReloadThatFindsNothingNewTellsNobody) {
  ActivityModel model(sources());
  int notices = 0;
  QObject::connect(&model, &ActivityModel::changed, [&notices] { ++notices; });
  // The changes pile up, none is taken back. The last one moves the clock a day on, which shifts
  // the days and also outlasts the code opened before it, yet one reload gives one notice.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"a phone online", [this] { phones.online = {"phone-1"}; }},
      {"a session", [this] { log.insert(session(todayStart + 3600, 2, 45)); }},
      {"the chair running", [this] { chair.running = true; }},
      {"a pairing code", [this] { phones.openPairing(); }},
      {"the next day", [this] { offset += day; }},
  };
  int expected = 0;
  for (const auto& [name, change] : changes) {
    change();
    model.reload();
    expected += std::string(name) == "nothing" ? 0 : 1;
    EXPECT_EQ(notices, expected) << name;
    model.reload();
    EXPECT_EQ(notices, expected) << name << ", read again";
  }
}

// Between its sources' changes only time changes what a reload finds: the next day,
// the oldest listed session leaving the fortnight, or the code's expiry, whichever
// comes first.
TEST_F(ActivityModelTest, TheNextChangeByTimeIsTheEarliestOfDaySessionAndCode) {
  // The cases pile up too, so each must bring an earlier moment than the ones before it: midnight,
  // then 3600 s, then 300 s. In another order the earlier moment would hide the later one.
  struct Case {
    const char* name;
    std::function<void()> setUp;
    double dueAfter;  // seconds after now
  };
  const double midnight = todayStart + day - now0;
  // The session has to end 3600 s inside the fortnight's edge; the 50 taken off its start is the
  // time it lasts.
  const Case cases[] = {
      {"only the day", [] {}, midnight},
      {"a session that leaves the fortnight in an hour",
       [this] { log.insert(session(now0 - 14 * day + 3600 - 50, 1, 60)); }, 3600},
      {"a code open for five minutes", [this] { phones.openPairing(); }, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    ActivityModel model(sources());
    ASSERT_TRUE(model.nextChangeByTime());
    EXPECT_DOUBLE_EQ(*model.nextChangeByTime() - Date{now0}, c.dueAfter);
  }
}

}  // namespace
}  // namespace oskavel::test

/*
 * Checks when a movement reminder is shown, by moving a scripted clock and calling tick() by hand.
 * The tests prepare the fixture's log, clock and notifier, start the service on the scripted
 * source, and then read what the notifier received and what the day's record counts. History has
 * to be in the log before the first tick, because that tick already decides. Later decisions are
 * reached by advancing the clock 900 s.
 */
#include "usage/UsageFixture.h"

namespace oskavel::test {
namespace {

class UsageReminders : public UsageFixture {
 protected:
  // Makes "net-home" a chair network: two earlier days of use there, none yesterday.
  void useChairOnEarlierDays() {
    for (int daysAgo : {5, 4}) {
      const Date then = noon() - std::chrono::hours(24 * daysAgo);
      // Each pass logs 300 s connected and 120 s active, on 16 and 17 December when noon() is on
      // the 21st. The two days add up to 240 s, the "4 minutes" in the title expected below.
      log->addTime(300, 120, 0, std::nullopt, then);
      log->seeNetwork("net-home", 10, true, then);
    }
  }
  // The first tick after start makes the reminder decision.
  std::unique_ptr<Usage> startAndTick() {
    auto usage = make();
    useChairOnEarlierDays();
    usage->start(source);
    advance(10);
    usage->tick();
    return usage;
  }
};

TEST_F(UsageReminders, SendsOneReminderADayOnAChairNetworkWithinTheHours) {
  struct {
    const char* name;
    int hour;
    std::optional<std::string> fingerprint;
    size_t shown;
  } cases[] = {
      {"noon at the chair's network", 12, "net-home", 1},
      {"10:00", 10, "net-home", 1},
      {"09:00", 9, "net-home", 0},
      {"19:00", 19, "net-home", 0},
      {"another network", 12, "net-cafe", 0},
      {"no fingerprint", 12, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With a reminder already counted for today, the next case would show none, so each case
    // begins with an empty directory.
    std::filesystem::remove_all(dir.path());
    now = noon();
    notifier->shown.clear();
    hour = c.hour;
    fingerprint = c.fingerprint;
    auto usage = startAndTick();
    // An assertion, not an expectation, because the lines below index shown[0].
    ASSERT_EQ(notifier->shown.size(), c.shown);
    if (c.shown) {
      EXPECT_EQ(notifier->shown[0].identifier, "oskavel-reminder-2026-12-21");
      EXPECT_EQ(notifier->shown[0].title, "4 minutes of movement last week");
      EXPECT_EQ(log->today(now).remindersSent, 1);
      // The next decision, 900 s later, sends nothing more today.
      advance(900);
      usage->tick();
      EXPECT_EQ(notifier->shown.size(), 1u);
    }
  }
}

TEST_F(UsageReminders, OddsFromYesterdayOrAFreshServerScoreHoldTheReminderBack) {
  // Ninety active seconds yesterday are enough to suppress. For a score of today the limit lies
  // between 0.4, which still sends, and 0.6, which does not.
  struct {
    const char* name;
    std::function<void(UsageLog&)> prepare;
    size_t shown;
  } cases[] = {
      {"yesterday active: odds 0.7",
       [](UsageLog& l) { l.addTime(100, 90, 0, std::nullopt, noon() - std::chrono::hours(24)); },
       0},
      {"score 0.6 today", [](UsageLog& l) { l.acknowledge(0.6, noon()); }, 0},
      {"score 0.4 today", [](UsageLog& l) { l.acknowledge(0.4, noon()); }, 1},
      {"score 0.9 two days ago is ignored",
       [](UsageLog& l) { l.acknowledge(0.9, noon() - std::chrono::hours(48)); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path());
    now = noon();
    notifier->shown.clear();
    auto usage = make();
    useChairOnEarlierDays();
    // Runs after the chair history and before start, so the first decision sees both.
    c.prepare(*log);
    usage->start(source);
    advance(10);
    usage->tick();
    EXPECT_EQ(notifier->shown.size(), c.shown);
  }
}

TEST_F(UsageReminders, AFailedAddCountsNothingAndTheSwitchOffSendsNothing) {
  notifier->addError = "no notification service";
  auto usage = startAndTick();
  EXPECT_EQ(log->today(now).remindersSent, 0);

  // The notifier works again and the day's count is still 0, so only the switch can explain why
  // the second decision shows nothing.
  notifier->addError.reset();
  usage->setRemindersOn(false);
  advance(900);
  usage->tick();
  EXPECT_TRUE(notifier->shown.empty());
}

TEST_F(UsageReminders, PermissionIsAskedOnceOnTheThirdActiveDayAndThatDecisionSendsNothing) {
  notifier->status = Notifier::Authorization::notDetermined;
  auto usage = make();
  useChairOnEarlierDays();
  usage->start(source);
  advance(10);
  usage->tick();
  EXPECT_EQ(notifier->requests, 0) << "two active days are not enough";

  // 72 hours back is 18 December, a third active day beside the 16th and 17th.
  log->addTime(300, 120, 0, std::nullopt, noon() - std::chrono::hours(72));
  advance(900);
  usage->tick();
  EXPECT_EQ(notifier->requests, 1);
  EXPECT_TRUE(defaults.boolValue("askedReminders"));
  EXPECT_TRUE(notifier->shown.empty());

  advance(900);
  usage->tick();
  EXPECT_EQ(notifier->requests, 1) << "asked once only";
}

TEST_F(UsageReminders, WithoutANotificationServiceRemindersAreBlockedAndTheHelpOpens) {
  notifier->status = Notifier::Authorization::denied;
  auto usage = make();
  usage->start(source);
  EXPECT_EQ(usage->notificationStatus(), "denied");
  EXPECT_TRUE(usage->remindersBlocked());
  EXPECT_EQ(usage->topic(), ReminderPolicy::Topic::movement(0));
  usage->openNotificationSettings();
  EXPECT_EQ(helpShown, 1);
  usage->setRemindersOn(false);
  EXPECT_FALSE(usage->remindersBlocked());
}

TEST_F(UsageReminders, WithoutANotifierNothingTouchesNotifications) {
  // make(false) leaves the notifier out of the service. The fixture still has one, so its read
  // count shows whether it was touched.
  auto usage = make(false);
  usage->start(source);
  advance(10);
  usage->tick();
  EXPECT_FALSE(usage->canNotify());
  EXPECT_EQ(usage->notificationStatus(), "notDetermined");
  EXPECT_EQ(notifier->statusReads, 0);
}

TEST_F(UsageReminders, AClickSoonAfterLaunchIsTheLaunchALaterOneIsASeparateLaunch) {
  auto usage = make();
  int opened = 0;
  usage->onReminderClicked = [&] { ++opened; };
  usage->start(source);
  advance(3);
  // The event loop has not yet written the launch record, so this click can still turn the pending
  // entry into "notification". Once the record is written, a click adds a launch of its own.
  notifier->click("oskavel-reminder-2026-12-21");
  EXPECT_EQ(usage->pendingEntry(), "notification");
  ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));
  EXPECT_EQ(log->today(now).launches, (std::map<std::string, int64_t>{{"notification", 1}}));

  advance(3600);
  notifier->click("oskavel-reminder-2026-12-21");
  EXPECT_EQ(log->today(now).launches, (std::map<std::string, int64_t>{{"notification", 2}}));
  EXPECT_EQ(log->today(now).remindersOpened, 2);
  EXPECT_EQ(opened, 2);

  notifier->click("someone-else");
  EXPECT_EQ(log->today(now).remindersOpened, 2) << "only our own reminders count";
  EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace oskavel::test

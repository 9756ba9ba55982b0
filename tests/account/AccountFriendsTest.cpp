#include "account/AccountFixture.h"

namespace oskavel {
namespace {

using Reply = AccountServer::Reply;
using nlohmann::json;

class AccountFriends : public AccountFixture {
 protected:
  // A client with no message gives an empty string here, so tests that must tell "none" from
  // "empty" read message() directly.
  std::string messageText() { return account().message().value_or(QString()).toStdString(); }

  // A refresh, to its end: the upload and every part of the reload that follows.
  void reload() {
    // Taken before refresh(), so that a done count above it can only come from a reload started by
    // this call or later.
    const int before = account().friendsReloadStarted();
    account().refresh(false);
    untilReloaded(before);
  }

  // Waits for an operation that ends with a reload of the friends (`before`: the
  // client's count of reloads before it).
  void untilReloaded(int before) {
    // A failed ASSERT leaves only this helper. The calling test carries on, and its own checks
    // then run against unfinished state.
    ASSERT_TRUE(spinUntil([&] { return account().friendsReloadDone() > before; }));
  }
};

TEST_F(AccountFriends, ReloadFillsProfileWeekRequestsAndSentCount) {
  const std::string me = signedInUser(3600, "me@example.org");
  const std::string friendId = server->addUser("f@example.org", "pw", true, "Friend", "FRIEND01");
  const std::string asker = server->addUser("a@example.org", "pw", true, "Asker", "ASKER001");
  const std::string quiet = server->addUser("q@example.org", "pw", true, "Quiet", "QUIET001");
  // These three stay unanswered and run from me to others, so they belong in sentRequests() and
  // not in the week or the incoming requests.
  for (int i = 0; i < 3; ++i) {
    server->befriend(me, server->addUser("p" + std::to_string(i) + "@x.org", "pw"), false);
  }
  // One accepted friendship goes out from me and the other (quiet) comes in, so the week has to
  // find friends in both directions.
  server->befriend(me, friendId, true);
  server->befriend(asker, me, false);
  server->befriend(quiet, me, true);
  auto* q = const_cast<AccountServer::User*>(server->user(quiet));
  q->shareActivity = false;

  reload();
  ASSERT_TRUE(account().profile());
  EXPECT_EQ(account().profile()->id, me);
  EXPECT_EQ(account().profile()->displayName, "me");
  EXPECT_EQ(account().sentRequests(), 3);
  ASSERT_EQ(account().requests().size(), 1u);
  EXPECT_EQ(account().requests()[0].userId, asker);
  EXPECT_EQ(account().requests()[0].displayName, "Asker");
  ASSERT_EQ(account().week().size(), 3u);
  EXPECT_TRUE(account().week()[0].isMe);
  EXPECT_EQ(account().week()[1].userId, friendId);
  // A sharing friend without any uploaded day counts as 0 steps, while one who does not share has
  // no figure at all. The two must stay distinct.
  EXPECT_EQ(account().week()[1].steps, 0);
  EXPECT_EQ(account().week()[2].steps, std::nullopt) << "a friend who does not share";
}

TEST_F(AccountFriends, RepliesThatFailOrDoNotDecodeChangeNothing) {
  signedInUser();
  // A good reload first, so there is a profile and a week that the bad replies could wrongly wipe.
  reload();
  ASSERT_TRUE(account().profile());
  const auto profile = account().profile();
  const auto week = account().week();
  ASSERT_FALSE(week.empty());

  // Each part of the reload gets a different kind of bad answer: a row lacking required keys, an
  // object in place of a list of rows, a server error and a body that is not JSON.
  server->failNext(QStringLiteral("rest/v1/rpc/friends_week"),
                   Reply::json(200, json::array({{{"user_id", "u"}}})));
  server->failNext(QStringLiteral("rest/v1/friendships"), Reply::json(200, {{"count", 5}}));
  server->failNext(QStringLiteral("rest/v1/profiles"), Reply::json(500, {{"message", "down"}}));
  server->failNext(QStringLiteral("rest/v1/rpc/incoming_friend_requests"),
                   Reply{200, "not json", {}});
  reload();
  EXPECT_EQ(account().profile(), profile);
  EXPECT_EQ(account().week(), week);
  EXPECT_EQ(account().sentRequests(), 0);
  EXPECT_EQ(account().message(), std::nullopt) << "a failed reload is silent";

  // An empty list is a valid answer meaning that there is no such row, so unlike the failures
  // above it does clear the profile.
  server->failNext(QStringLiteral("rest/v1/profiles"), Reply::json(200, json::array()));
  reload();
  EXPECT_EQ(account().profile(), std::nullopt);
}

TEST_F(AccountFriends, AddFriendSendsTheCleanedCodeAndShowsTheOutcome) {
  const std::string me = signedInUser();
  const std::string other = server->addUser("o@example.org", "pw", true, "Other", "K7Q2X9");
  const std::string mine = server->user(me)->friendCode;
  struct Case {
    QString typed;
    const char* message;
  };
  // The first code is typed in lower case with spaces and a dash and must go out as K7Q2X9. The
  // user's own code is lower-cased too, so it is recognised only if the client or the backend
  // deals with case.
  const Case cases[] = {
      {QStringLiteral("k7q2 - x9"), "Request sent. You'll see each other once they accept."},
      {QStringLiteral("zzzz"), "No one has that friend code. Check it and try again."},
      {QString::fromStdString(mine).toLower(), "That's your own friend code."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    account().addFriend(c.typed);
    // busy() is already true when addFriend() returns, before the event loop has run, so the wait
    // below cannot end too early.
    EXPECT_TRUE(account().busy());
    ASSERT_TRUE(spinUntil([&] { return !account().busy(); }));
    EXPECT_EQ(messageText(), c.message);
  }
  const auto calls = server->requestsTo(QStringLiteral("rest/v1/rpc/send_friend_request"));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].json(), (json{{"code", "K7Q2X9"}}));
  // Only the first of the three cases creates a row; the unknown code and the user's own code
  // leave the table alone.
  ASSERT_EQ(server->friendships().size(), 1u);
  EXPECT_EQ(server->friendships()[0].addressee, other);
  // busy() may drop before the new count has arrived, hence the second wait. Its result is ignored
  // because the check after it prints the actual count on failure.
  spinUntil([&] { return account().sentRequests() == 1; });
  EXPECT_EQ(account().sentRequests(), 1);

  const size_t before = server->requests().size();
  // Nothing is left of this input after cleaning, so the call ends before anything is sent and
  // busy() never rises.
  account().addFriend(QStringLiteral("- -- -"));
  EXPECT_FALSE(account().busy());
  // The condition is never true, so this just runs the event loop for a while and gives an
  // unwanted request time to show up.
  spinUntil([] { return false; }, 50);
  EXPECT_EQ(server->requests().size(), before);
}

// Reloads overlap (a refresh, an accept right after it): an older one still out gives
// way to the newest, whose replies were asked for last, and only that one reports.
TEST_F(AccountFriends, AnOlderReloadStillOutGivesWayToTheNewest) {
  signedInUser();
  reload();
  const int before = account().friendsReloadStarted();
  int reported = 0;
  // Connected after the first reload has finished, so that reload's signal is not counted.
  QObject::connect(&account(), &OskavelAccount::friendsReloaded, [&] { ++reported; });
  server->hold(QStringLiteral("rest/v1/rpc/friends_week"));
  account().refresh(false);
  ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
  account().refresh(false);
  ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 2; }));
  EXPECT_EQ(account().friendsReloadStarted(), before + 2);
  EXPECT_EQ(account().friendsReloadDone(), before);

  server->release();
  // Passing before + 1 demands a done count of at least before + 2, which is the number of the
  // newest reload.
  untilReloaded(before + 1);
  // The done count jumps from before straight to before + 2: it takes the newest reload's number
  // instead of counting finished ones, so the dropped reload leaves no gap to wait for.
  EXPECT_EQ(account().friendsReloadDone(), before + 2);
  EXPECT_EQ(reported, 1);
}

TEST_F(AccountFriends, AcceptingARequestMakesFriendsAndReloads) {
  const std::string me = signedInUser();
  const std::string asker = server->addUser("a@example.org", "pw", true, "Asker");
  server->befriend(asker, me, false);
  reload();
  ASSERT_EQ(account().requests().size(), 1u);
  const int before = account().friendsReloadStarted();
  account().accept(account().requests()[0]);
  // Unlike addFriend(), accept() does not raise busy(), so the reload counter is the way to see
  // that it has ended.
  EXPECT_FALSE(account().busy());
  untilReloaded(before);
  EXPECT_EQ(server->requestsTo(QStringLiteral("rest/v1/rpc/accept_friend_request"))[0].json(),
            (json{{"other", asker}}));
  EXPECT_TRUE(account().requests().empty());
  // The week now holds the user's own row and the asker's.
  EXPECT_EQ(account().week().size(), 2u);
}

TEST_F(AccountFriends, RemoveDeletesEitherDirectionAndChecksTheId) {
  const std::string me = signedInUser();
  const std::string other = server->addUser("o@example.org", "pw");
  server->befriend(other, me, true);
  const int before = account().friendsReloadStarted();
  account().remove(other);
  untilReloaded(before);
  // The reload that follows reads this same path, so the list mixes both kinds of call. The DELETE
  // comes first because the reload starts only after it.
  const auto calls = server->requestsTo(QStringLiteral("rest/v1/friendships"));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].method, "DELETE");
  // The filter names the other user on both sides, so one call removes the friendship whoever
  // asked first. Here the other user was the requester.
  EXPECT_EQ(calls[0].target.toStdString(),
            "/rest/v1/friendships?or=(requester.eq." + other + ",addressee.eq." + other + ")");
  EXPECT_TRUE(server->friendships().empty());

  const size_t sentBefore = server->requests().size();
  // The id is pasted into the or=(...) filter, where a comma would add a further condition. Ids
  // that are not plain UUIDs are therefore dropped without a request.
  account().remove(other + ",requester.neq.x");
  account().remove("*");
  spinUntil([] { return false; }, 50);
  EXPECT_EQ(server->requests().size(), sentBefore);
}

TEST_F(AccountFriends, FailedFriendshipCallsShowTheirTextAndStillReload) {
  signedInUser();
  server->failNext(QStringLiteral("rest/v1/rpc/accept_friend_request"),
                   Reply::json(400, {{"message", "no such request"}}));
  const int before = account().friendsReloadStarted();
  account().accept(FriendRequest{"9b2f3c1e-77aa-4c3d-8e9f-0123456789ab", "X", 1});
  untilReloaded(before);
  // Read after the reload has ended, so this also shows that a successful reload does not wipe the
  // error text of the call before it.
  EXPECT_EQ(messageText(), "no such request");
}

TEST_F(AccountFriends, UpdateProfileSendsOnlyWhatIsGiven) {
  const std::string me = signedInUser();
  // 53 characters as typed: trimming leaves 50, and the cut leaves the 40 expected below.
  const QString fifty = QStringLiteral("  ") + QString(50, QLatin1Char('x')) + QStringLiteral("\n");
  int before = account().friendsReloadStarted();
  account().updateProfile(fifty, std::nullopt);
  untilReloaded(before);
  auto patches = server->requestsTo(QStringLiteral("rest/v1/profiles"));
  // The reload reads profiles on the same path, so the update is picked out by its method.
  auto patch = std::find_if(patches.begin(), patches.end(),
                            [](const auto& r) { return r.method == "PATCH"; });
  ASSERT_NE(patch, patches.end());
  EXPECT_EQ(patch->target.toStdString(), "/rest/v1/profiles?id=eq." + me);
  EXPECT_EQ(patch->json(), (json{{"display_name", std::string(40, 'x')}}));
  EXPECT_EQ(account().profile()->displayName, std::string(40, 'x'));

  // Empties the log so that the checks below see only what the next two calls send.
  server->clearRequests();
  account().updateProfile(QStringLiteral("   "), std::nullopt);
  spinUntil([] { return false; }, 50);
  EXPECT_TRUE(server->requests().empty());

  before = account().friendsReloadStarted();
  // A blank name counts as not given: it is left out of the body, not sent as an empty string, and
  // the sharing flag still goes through.
  account().updateProfile(QStringLiteral(" \t"), false);
  untilReloaded(before);
  patches = server->requestsTo(QStringLiteral("rest/v1/profiles"));
  ASSERT_FALSE(patches.empty());
  EXPECT_EQ(patches[0].json(), (json{{"share_activity", false}}));
  EXPECT_FALSE(account().profile()->shareActivity);
}

TEST_F(AccountFriends, UploadSendsUsedDaysAsAnUpsertAndThrottlesForAMinute) {
  const std::string me = signedInUser();
  // The first day has 29 seconds and nothing else, so it is dropped and two rows remain. In the
  // second, 90 s is 1.5 minutes and becomes 2, and 30 s is 0.5 and becomes 1.
  days = {chairDay("2026-12-19", 29, 0, 0, 0), chairDay("2026-12-20", 90, 30, 0, 1),
          chairDay("2026-12-21", 3600, 1200, 900, 2)};
  reload();
  const auto uploads = server->requestsTo(QStringLiteral("rest/v1/daily_activity"));
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  EXPECT_EQ(uploads[0].target, "/rest/v1/daily_activity?on_conflict=user_id,day");
  EXPECT_EQ(uploads[0].header("Prefer"), "resolution=merge-duplicates,return=minimal");
  std::vector<QByteArray> names;
  // Keeps just these two headers, in the order received, so headers added by the network library
  // do not disturb the comparison.
  for (const auto& [name, value] : uploads[0].headers) {
    if (name == "Authorization" || name == "Prefer") {
      names.push_back(name);
    }
  }
  EXPECT_EQ(names, (std::vector<QByteArray>{"Authorization", "Prefer"}))
      << "extra headers come last";
  const json body = uploads[0].json();
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], (json{{"user_id", me},
                           {"day", "2026-12-20"},
                           {"seated_minutes", 2},
                           {"active_minutes", 1},
                           {"steps", 0},
                           {"sessions", 1},
                           {"source", "mac"}}));
  EXPECT_EQ(server->dailyRows().size(), 2u);
  ASSERT_TRUE(account().lastUpload());
  EXPECT_EQ(*account().lastUpload(), clock);
  // The day source was asked exactly once, for 14 days.
  EXPECT_EQ(daysAsked, std::vector<int>{14});

  // Ten seconds later: no upload, but the friends still reload.
  advance(10);
  reload();
  EXPECT_EQ(count("rest/v1/daily_activity"), 1u);
  // Forced: uploads again, and the backend replaces the rows of the same days.
  days.back().steps = 1000;
  const int before = account().friendsReloadStarted();
  // This upload happens 10 seconds after the first, well inside the minute, so only the force flag
  // lets it through. It also restarts the minute that the next step has to wait out.
  account().refresh(true);
  untilReloaded(before);
  EXPECT_EQ(count("rest/v1/daily_activity"), 2u);
  EXPECT_EQ(server->dailyRows().size(), 2u);
  EXPECT_EQ(server->dailyRows().at({me, "2026-12-21"})["steps"], 1000);
  // A minute on, the throttle has passed.
  advance(61);
  reload();
  EXPECT_EQ(count("rest/v1/daily_activity"), 3u);
}

TEST_F(AccountFriends, FailedUploadIsRetriedOnTheNextRefresh) {
  signedInUser();
  days = {chairDay("2026-12-21", 600, 0, 0, 1)};
  server->failNext(QStringLiteral("rest/v1/daily_activity"), Reply::json(503, json::object()));
  reload();
  // The upload time is set on success alone. The clock does not move in this test, so a time
  // recorded for the failed try would hold back the second reload's upload.
  EXPECT_EQ(account().lastUpload(), std::nullopt);
  EXPECT_EQ(account().message(), std::nullopt);
  reload();
  EXPECT_EQ(count("rest/v1/daily_activity"), 2u);
  EXPECT_TRUE(account().lastUpload());
}

TEST_F(AccountFriends, UploadCompletionRunsOnceWhateverHappens) {
  int runs = 0;
  // This creates the fixture's client while the Keychain is still empty, so it stays signed out.
  // The completion runs before uploadDays() returns.
  account().uploadDays([&] { ++runs; });  // signed out
  EXPECT_EQ(runs, 1);

  signedInUser();
  OskavelAccount::Options options;
  options.baseURL = server->baseURL();
  options.publishableKey = server->publishableKey();
  options.now = [this] { return clock; };
  // The client's day source refers to this vector, so it is declared before the client and
  // outlives it. Filling it later changes what the next upload finds.
  std::vector<ChairDay> none;
  // A second client is needed because the fixture's one has already read the Keychain and would
  // not notice the session saved since.
  OskavelAccount client(
      secrets, browser, [&](int) { return none; }, options);
  ASSERT_TRUE(loaded(client));
  client.uploadDays([&] { ++runs; });  // nothing to upload
  EXPECT_EQ(runs, 2);
  none = {chairDay("2026-12-21", 600, 0, 0, 1)};
  server->failNext(QStringLiteral("rest/v1/daily_activity"), Reply::json(400, json::object()));
  client.uploadDays([&] { ++runs; });
  ASSERT_TRUE(spinUntil([&] { return runs == 3; }));
  // Goes on spinning after the third run, so that a completion called twice for one failed upload
  // would still be caught.
  spinUntil([] { return false; }, 50);
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace oskavel

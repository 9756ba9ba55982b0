/*
 * Drives an account client against a test server and checks what goes over the wire and what the
 * client makes of the answers: headers and targets, when a token is refreshed, how a 401 is
 * retried, and which text a refusal turns into. A test signs a user in, scripts the server with
 * failNext, hold or expireAccessTokens, makes a call and spins the event loop until its completion
 * has run. `stored` keeps the session as it was at the start, so a later comparison with it shows
 * whether the client moved on to another token. Tests use either the fixture's account() or a
 * client of their own on the same `secrets`.
 */
#include "account/AccountFixture.h"

namespace oskavel {
namespace {

using Reply = AccountServer::Reply;
using nlohmann::json;

// GoogleTest makes a new fixture object for each TEST_F, so state passes only between the rounds
// of a loop inside one test. Rounds that need a fresh start call SetUp() themselves.
class AccountRequests : public AccountFixture {
 protected:
  // Gives the whole header value, prefix included, so expectations put "Bearer " before the token.
  // A missing header gives an empty string, which can't equal any of them.
  std::string bearer(const AccountServer::Request& request) {
    return request.header("Authorization").value_or(QByteArray()).toStdString();
  }

  // setPassword is an authorized call whose outcome shows in its completion and `message`.
  std::optional<bool> changePassword(const std::string& password = "a much longer one") {
    // Stays empty if the spin gives up before the completion has run. An empty optional equals
    // neither true nor false, so a call that never completes fails both kinds of expectation.
    std::optional<bool> outcome;
    account().setPassword(password, [&](bool ok) { outcome = ok; });
    spinUntil([&] { return outcome.has_value(); });
    return outcome;
  }

  // No message and an empty message both read as "" here. Where the difference matters, compare
  // account().message() with std::nullopt.
  std::string messageText() { return account().message().value_or(QString()).toStdString(); }
};

TEST_F(AccountRequests, HeadersGoInOrderAndPathsFollowTheBase) {
  signedInUser();
  ASSERT_EQ(changePassword(), true);
  const auto put = server->requestsTo(QStringLiteral("auth/v1/user"));
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].method, "PUT");
  EXPECT_EQ(put[0].target, "/auth/v1/user");
  // Keeps the headers in the order they arrived but only the five names listed, so those the HTTP
  // library adds, such as Host, don't disturb the comparison. Prefer is among them to show that
  // this call doesn't send it.
  std::vector<std::string> ours;
  for (const auto& [name, value] : put[0].headers) {
    for (const char* known : {"apikey", "Content-Type", "Accept", "Authorization", "Prefer"}) {
      if (name.compare(known, Qt::CaseInsensitive) == 0) {
        ours.push_back(known);
      }
    }
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"apikey", "Content-Type", "Accept", "Authorization"}));
  EXPECT_EQ(put[0].header("apikey"), QByteArray::fromStdString(server->publishableKey()));
  EXPECT_EQ(put[0].header("Content-Type"), "application/json");
  EXPECT_EQ(bearer(put[0]), "Bearer " + stored->accessToken);
  EXPECT_EQ(put[0].json(), (json{{"password", "a much longer one"}}));

  // The account still holds a session here, so the missing Authorization shows that a sign-in
  // leaves out even a token the client has. The single token request also shows that the password
  // change above needed no refresh.
  std::optional<OskavelAccount::EmailResult> result;
  account().signIn("ada@example.org", "correct horse", false, [&](auto r) { result = r; });
  spinUntil([&] { return result.has_value(); });
  const auto token = server->requestsTo(QStringLiteral("auth/v1/token"));
  ASSERT_EQ(token.size(), 1u);
  EXPECT_EQ(token[0].target, "/auth/v1/token?grant_type=password");
  EXPECT_FALSE(token[0].header("Authorization")) << "sign-in calls carry no token";
}

TEST_F(AccountRequests, TokenIsRefreshedWhenItExpiresWithinAMinute) {
  // The limit itself counts as expiring: 61 seconds left sends the token as it is, 60 refreshes
  // first, and so does a token that ran out 5 seconds ago.
  struct Case {
    double secondsLeft;
    size_t refreshes;
  };
  for (const Case c : {Case{61, 0}, Case{60, 1}, Case{-5, 1}}) {
    SCOPED_TRACE(c.secondsLeft);
    // Starts the round with no requests on record. Otherwise the second round would find two PUTs
    // and stop at the size check below.
    SetUp();
    keychain.remove("ch.oskavel.account", "session");
    signedInUser(c.secondsLeft, "u" + std::to_string(static_cast<int>(c.secondsLeft)) + "@x.org");
    OskavelAccount::Options options;
    options.baseURL = server->baseURL();
    options.publishableKey = server->publishableKey();
    // Expiry has to be judged by the test's clock. By the system's, the 61 second case could drop
    // to 60 while the test runs and refresh after all.
    options.now = [this] { return clock; };
    OskavelAccount client(secrets, browser, nullptr, options);
    ASSERT_TRUE(loaded(client));
    std::optional<bool> ok;
    client.setPassword("long enough password", [&](bool done) { ok = done; });
    ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    EXPECT_EQ(count("auth/v1/token"), c.refreshes);
    const auto put = server->requestsTo(QStringLiteral("auth/v1/user"));
    ASSERT_EQ(put.size(), 1u);
    // Checks both directions at once: with no refresh the call must carry the stored token, and
    // after one it must not. The next line then pins the token to the session the client holds
    // now.
    EXPECT_EQ(bearer(put[0]) == "Bearer " + stored->accessToken, c.refreshes == 0);
    EXPECT_EQ(bearer(put[0]), "Bearer " + client.session()->accessToken);
  }
}

TEST_F(AccountRequests, ConcurrentCallsShareOneRefreshAndGoOutInIssueOrder) {
  // A session that ran out a second ago, so each of the four reload calls finds on its own that it
  // needs a new token.
  const std::string id = signedInUser(-1);
  account().refresh(true);  // no days to upload: the four reload calls at once
  // refresh() is given no completion here, so the server's counts tell when the four calls have
  // arrived.
  ASSERT_TRUE(spinUntil([&] {
    return count("rest/v1/friendships") == 1 && count("rest/v1/profiles") == 1 &&
           count("rest/v1/rpc/friends_week") == 1 &&
           count("rest/v1/rpc/incoming_friend_requests") == 1;
  }));
  EXPECT_EQ(count("auth/v1/token"), 1u);
  const std::string base = server->baseURL().toString().toStdString();
  // The refresh leads because the others can't be sent without its token. The waiting calls must
  // then leave in the order they were issued, not in whatever order they are woken.
  const std::vector<std::string> expected{
      "POST " + base + "/auth/v1/token?grant_type=refresh_token",
      "GET " + base + "/rest/v1/profiles?id=eq." + id +
          "&select=id,display_name,hue,friend_code,share_activity",
      "POST " + base + "/rest/v1/rpc/friends_week",
      "POST " + base + "/rest/v1/rpc/incoming_friend_requests",
      "GET " + base + "/rest/v1/friendships?requester=eq." + id +
          "&status=eq.pending&select=addressee"};
  EXPECT_EQ(sent, expected);
  const std::string fresh = "Bearer " + account().session()->accessToken;
  EXPECT_NE(fresh, "Bearer " + stored->accessToken);
  // The refresh itself lies under auth/ and is left out, since it was sent before the fresh token
  // existed.
  for (const auto& request : server->requests()) {
    if (request.path().startsWith(QStringLiteral("rest/"))) {
      EXPECT_EQ(bearer(request), fresh) << request.target.toStdString();
    }
  }
  // The rotated session is what the Keychain now holds.
  EXPECT_EQ(keychainSession(), account().session());
  // A refresh token is spent by its use. A client that kept the old session in the Keychain would
  // come back after a restart with a token the server refuses.
  EXPECT_FALSE(server->refreshTokenValid(stored->refreshToken));
}

TEST_F(AccountRequests, RefreshWithoutReplyKeepsTheSessionAndTheNextCallTriesAgain) {
  // Long enough for every answer of a loaded machine; the held one runs into it.
  requestTimeout = std::chrono::milliseconds(2000);
  // Ten seconds left is inside the one-minute limit, so the password change must refresh first,
  // and that refresh is the request held below.
  signedInUser(10);
  server->hold(QStringLiteral("auth/v1/token"));
  EXPECT_EQ(changePassword(), false);
  EXPECT_EQ(messageText(), "Oskavel can't reach the server. Check your internet connection.");
  EXPECT_EQ(account().session(), stored);
  EXPECT_EQ(keychainSession(), stored);
  // The password call never left the client: without a usable token it fails together with the
  // refresh it waited for.
  EXPECT_EQ(count("auth/v1/user"), 0u);

  server->abortHeld();
  EXPECT_EQ(changePassword(), true);
  // Two refreshes, the one that timed out and the one that worked, but a single PUT. A failed
  // refresh must not be remembered, or the second call would fail without asking.
  EXPECT_EQ(count("auth/v1/token"), 2u);
  EXPECT_EQ(count("auth/v1/user"), 1u);
}

TEST_F(AccountRequests, RefreshRefusedSignsOutButAnOutageKeepsTheSession) {
  struct Case {
    int status;
    bool signsOut;
  };
  // With 400, 401 and 403 the server has judged the refresh token, so the session is over. The
  // other four say nothing about the token. 408 and 429 are here because a rule of "any 4xx signs
  // out" would wrongly end the session on them.
  for (const Case c : {Case{400, true}, Case{401, true}, Case{403, true}, Case{500, false},
                       Case{503, false}, Case{408, false}, Case{429, false}}) {
    SCOPED_TRACE(c.status);
    SetUp();
    signedInUser(10, "s" + std::to_string(c.status) + "@x.org");
    OskavelAccount::Options options;
    options.baseURL = server->baseURL();
    options.publishableKey = server->publishableKey();
    options.now = [this] { return clock; };
    OskavelAccount client(secrets, browser, nullptr, options);
    ASSERT_TRUE(loaded(client));
    // One scripted refusal for two calls. If each call started a refresh of its own, the second
    // would get the server's normal answer and succeed; instead both share the one refresh and its
    // failure.
    server->failNext(QStringLiteral("auth/v1/token"), Reply::json(c.status, json::object()));
    std::vector<bool> outcomes;
    client.setPassword("long enough password", [&](bool ok) { outcomes.push_back(ok); });
    client.setPassword("long enough password", [&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(spinUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_EQ(count("auth/v1/token"), 1u);
    EXPECT_EQ(count("auth/v1/user"), 0u);
    if (c.signsOut) {
      EXPECT_FALSE(client.isSignedIn());
      EXPECT_EQ(keychainSession(), std::nullopt);
      EXPECT_EQ(client.message(), QStringLiteral("Please sign in again."));
    } else {
      EXPECT_EQ(client.session(), stored);
      EXPECT_EQ(keychainSession(), stored);
      EXPECT_EQ(client.message(), QStringLiteral("Something went wrong (%1).").arg(c.status));
    }
  }
}

TEST_F(AccountRequests, UnauthorizedCallIsSentTwiceTheSecondTimeWithTheRefreshedToken) {
  const std::string id = signedInUser();
  // The server stops taking the token while the client still believes in it, so the 401 is the
  // client's only sign. The traffic is then PUT with the old token, 401, one refresh, PUT with the
  // new token.
  server->expireAccessTokens(id);
  EXPECT_EQ(changePassword(), true);
  const auto put = server->requestsTo(QStringLiteral("auth/v1/user"));
  ASSERT_EQ(put.size(), 2u);
  EXPECT_EQ(bearer(put[0]), "Bearer " + stored->accessToken);
  EXPECT_EQ(bearer(put[1]), "Bearer " + account().session()->accessToken);
  EXPECT_NE(put[0].header("Authorization"), put[1].header("Authorization"));
  EXPECT_EQ(count("auth/v1/token"), 1u);
  // In memory the session counted as expired until the refresh replaced it.
  EXPECT_GT(account().session()->expiresAt, clock);
}

TEST_F(AccountRequests, SecondUnauthorizedReplyFailsWithItsMessage) {
  struct Case {
    json body;
    const char* message;
  };
  const Case cases[] = {{json::object(), "Something went wrong (401)."},
                        {json{{"msg", "JWT is not valid"}}, "JWT is not valid"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    signedInUser(3600, std::string(c.message).substr(0, 3) + "@x.org");
    OskavelAccount::Options options;
    options.baseURL = server->baseURL();
    options.publishableKey = server->publishableKey();
    options.now = [this] { return clock; };
    OskavelAccount client(secrets, browser, nullptr, options);
    ASSERT_TRUE(loaded(client));
    // The 2 refuses both the first try and the retry. With a single refusal the retry would
    // succeed and the final message would never show.
    server->failNext(QStringLiteral("auth/v1/user"), Reply::json(401, c.body), 2);
    std::optional<bool> ok;
    client.setPassword("long enough password", [&](bool done) { ok = done; });
    ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    EXPECT_EQ(count("auth/v1/user"), 2u);
    EXPECT_EQ(client.message(), QString::fromLatin1(c.message));
    // The refresh between the two tries worked, so the session is good. Only a refused refresh
    // signs the user out, not a refused call.
    EXPECT_TRUE(client.isSignedIn());
  }
}

TEST_F(AccountRequests, CallWithoutTokenIsNotRetriedAfterUnauthorized) {
  server->failNext(QStringLiteral("auth/v1/signup"), Reply::json(401, {{"msg", "nope"}}));
  // Also false when a sign-up fails, so the message below is what tells this failure from a
  // sign-up that signed in at once.
  std::optional<bool> awaiting;
  account().signUp("new@example.org", "long enough password", [&](bool a) { awaiting = a; });
  ASSERT_TRUE(spinUntil([&] { return awaiting.has_value(); }));
  EXPECT_FALSE(*awaiting);
  EXPECT_EQ(count("auth/v1/signup"), 1u);
  EXPECT_EQ(messageText(), "nope");
}

TEST_F(AccountRequests, RefusedRepliesMapTheirBodyToMessageAndCode) {
  struct Case {
    const char* name;
    Reply reply;
    const char* message;
    OskavelAccount::EmailResult result;
  };
  // Pins how a refusal is read. A known code wins over the server's text, and email_not_confirmed
  // becomes needsCode with no message. A msg that isn't text ends the search, so 7 gives the
  // general sentence instead of "hidden". error_description beats message, and a body without
  // usable text falls back to the status, as in "Something went wrong (422).".
  const Case cases[] = {
      {"msg, error_code and a numeric code",
       Reply::json(400, {{"msg", "Invalid login credentials"},
                         {"error_code", "invalid_credentials"},
                         {"code", 400}}),
       "That email and password don't match.", OskavelAccount::EmailResult::failed},
      {"only a text code", Reply::json(400, {{"code", "email_not_confirmed"}}), "",
       OskavelAccount::EmailResult::needsCode},
      {"only an unknown text code", Reply::json(422, {{"code", "something_else"}}),
       "Something went wrong (422).", OskavelAccount::EmailResult::failed},
      {"msg as a number hides message", Reply::json(400, {{"msg", 7}, {"message", "hidden"}}),
       "Something went wrong (400).", OskavelAccount::EmailResult::failed},
      {"error_description before message",
       Reply::json(400, {{"message", "second"}, {"error_description", "first"}}), "first",
       OskavelAccount::EmailResult::failed},
      {"error key last", Reply::json(400, {{"error", "last"}}), "last",
       OskavelAccount::EmailResult::failed},
      {"a body that is not JSON", Reply{503, "<html>busy</html>", {}},
       "Something went wrong (503).", OskavelAccount::EmailResult::failed},
      {"an array body", Reply::json(500, json::array({"x"})), "Something went wrong (500).",
       OskavelAccount::EmailResult::failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->failNext(QStringLiteral("auth/v1/token"), c.reply);
    // All rounds share one client, so the old text is cleared and what is read below comes from
    // this round.
    account().setMessage(std::nullopt);
    std::optional<OskavelAccount::EmailResult> result;
    account().signIn("ada@example.org", "pw", false, [&](auto r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(messageText(), c.message);
    EXPECT_FALSE(account().busy());
  }
}

TEST_F(AccountRequests, BurstOfUnauthorizedRepliesForcesOneRefresh) {
  const std::string id = signedInUser();
  server->expireAccessTokens(id);
  // The number of reloads started so far. With 0 here, the wait below needs a finished count of at
  // least 1, which only the reload begun by the next line can bring.
  const int before = account().friendsReloadStarted();
  account().refresh(true);
  const char* paths[] = {"rest/v1/profiles", "rest/v1/rpc/friends_week",
                         "rest/v1/rpc/incoming_friend_requests", "rest/v1/friendships"};
  // The reload ends once every part has its answer, the retried ones included.
  ASSERT_TRUE(spinUntil([&] { return account().friendsReloadDone() > before; }));
  // Four calls come back with 401 for the same dead token. The first forces the refresh, and the
  // rest must join it or use its token, not start another.
  EXPECT_EQ(count("auth/v1/token"), 1u);
  const std::string fresh = "Bearer " + account().session()->accessToken;
  for (const char* path : paths) {
    const auto calls = server->requestsTo(QString::fromLatin1(path));
    // Must be an ASSERT: the next line reads calls[1], which doesn't exist if there was no retry.
    ASSERT_EQ(calls.size(), 2u) << path;
    EXPECT_EQ(bearer(calls[1]), fresh) << path;
  }
  EXPECT_TRUE(account().profile().has_value());
}

TEST_F(AccountRequests, RefreshThatEndsAfterSignOutIsNotAdoptedButRevoked) {
  signedInUser(10);
  server->hold(QStringLiteral("auth/v1/token"));
  account().refresh(true);
  ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
  account().signOut();
  EXPECT_FALSE(account().isSignedIn());
  // The server now answers with a new session that nobody wants. Dropping it silently would leave
  // it valid on the server, so the client has to log it out with the new token.
  server->release();
  ASSERT_TRUE(spinUntil([&] { return count("auth/v1/logout") == 1; }));
  // A condition that is never true makes this a plain wait that keeps the event loop running, so
  // that a wrong late effect has time to show.
  spinUntil([] { return false; }, 100);
  EXPECT_FALSE(account().isSignedIn());
  EXPECT_EQ(keychainSession(), std::nullopt);
  const auto logout = server->requestsTo(QStringLiteral("auth/v1/logout"));
  EXPECT_NE(bearer(logout[0]), "Bearer " + stored->accessToken);
  EXPECT_EQ(logout[0].target, "/auth/v1/logout?scope=local");
  EXPECT_EQ(keychain.item("ch.oskavel.account", "session"), std::nullopt);
  EXPECT_EQ(count("rest/v1/profiles"), 0u) << "the calls that waited were dropped";
  // The late refresh accounts for the only logout. signOut() sent none of its own while that
  // refresh was under way.
  EXPECT_EQ(count("auth/v1/logout"), 1u);
}

TEST_F(AccountRequests, RepliesForASignedOutSessionChangeNothing) {
  signedInUser();
  // A day to upload makes refresh() start with the upload; the friends reload comes only after it.
  days = {{"2026-12-20", 600, 300, 100, 1}};
  server->hold(QStringLiteral("rest/v1/rpc/friends_week"));
  server->hold(QStringLiteral("rest/v1/daily_activity"));
  account().refresh(true);
  // Two paths are held but one request waits: friends_week isn't asked for until the upload has
  // its answer.
  ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
  account().signOut();
  server->release();
  ASSERT_TRUE(
      spinUntil([&] { return server->heldCount() == 0 && count("rest/v1/daily_activity") == 1; }));
  spinUntil([] { return false; }, 200);
  // The server did take the upload, yet its reply belongs to a session that is gone and must not
  // be recorded.
  EXPECT_EQ(account().lastUpload(), std::nullopt);
  EXPECT_TRUE(account().week().empty());
  EXPECT_EQ(count("rest/v1/rpc/friends_week"), 0u) << "the reload after the upload never ran";
}

TEST_F(AccountRequests, EmptyAndBareTextRepliesSucceed) {
  signedInUser();
  struct Case {
    Reply reply;
    const char* message;
  };
  // A bare JSON string is a complete reply, and "accepted" is the one word that changes the
  // sentence. No body and a null body both count as success without it.
  const Case cases[] = {
      {Reply{200, "\"accepted\"", {}}, "You're now friends."},
      {Reply::empty(204), "Request sent. You'll see each other once they accept."},
      {Reply{200, "null", {}}, "Request sent. You'll see each other once they accept."},
  };
  for (const auto& c : cases) {
    server->failNext(QStringLiteral("rest/v1/rpc/send_friend_request"), c.reply);
    account().setMessage(std::nullopt);
    account().addFriend(QStringLiteral("abcd"));
    ASSERT_TRUE(spinUntil([&] { return !account().busy(); }));
    EXPECT_EQ(messageText(), c.message);
  }
}

TEST_F(AccountRequests, WithoutAServerEveryCallFailsAtOnceWithoutLeavingTheComputer) {
  signedInUser();
  OskavelAccount::Options options;
  // An empty base URL stands for no server. The saved session still loads, as that needs only the
  // keychain.
  options.baseURL = QUrl();
  options.publishableKey = "key";
  OskavelAccount client(secrets, browser, nullptr, options);
  ASSERT_TRUE(loaded(client));
  std::optional<bool> ok;
  client.setPassword("long enough password", [&](bool done) { ok = done; });
  EXPECT_FALSE(ok.has_value()) << "completions never run inside the call";
  ASSERT_TRUE(spinUntil([&] { return ok.has_value(); }));
  EXPECT_FALSE(*ok);
  EXPECT_EQ(client.message(), QStringLiteral("The account server is not set up."));
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(AccountRequests, RedirectToAnotherOriginDoesNotTakeTheTokenAlong) {
  signedInUser();
  AccountServer elsewhere;
  const QByteArray target = elsewhere.baseURL().toString().toUtf8() + "/auth/v1/user";
  // 307 keeps the method and body, so following it would hand the new password as well as the
  // token to the other origin.
  server->failNext(QStringLiteral("auth/v1/user"), Reply{307, {}, {{"Location", target}}});
  EXPECT_EQ(changePassword(), false);
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_TRUE(account().isSignedIn());

  server->failNext(QStringLiteral("auth/v1/user"), Reply{307, {}, {{"Location", "/auth/v1/user"}}});
  EXPECT_EQ(changePassword(), true) << "a redirect within the backend is followed";
  // Three in all: the redirect that wasn't followed, the one that was, and the request it led to.
  EXPECT_EQ(count("auth/v1/user"), 3u);
}

TEST_F(AccountRequests, ClientGoneBeforeTheReplyDropsItQuietly) {
  signedInUser();
  server->hold(QStringLiteral("auth/v1/user"));
  // Declared outside the client's block, so a completion that ran after the client's end could
  // still be seen.
  bool called = false;
  {
    OskavelAccount::Options options;
    options.baseURL = server->baseURL();
    options.publishableKey = server->publishableKey();
    OskavelAccount client(secrets, browser, nullptr, options);
    ASSERT_TRUE(loaded(client));
    client.setPassword("long enough password", [&](bool) { called = true; });
    ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
  }
  server->release();
  spinUntil([] { return false; }, 100);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace oskavel

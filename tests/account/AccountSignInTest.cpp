/*
 * Checks the ways into and out of an account: browser, password and code sign-in, sign-up,
 * password reset, sign-out and deletion, and also what start() does and how a locked or missing
 * keyring is borne. A browser sign-in goes in steps: signIn() opens a page whose redirect address
 * carries a state, the test server's authorize() gives a code for that page, and handleCallback()
 * takes the redirect if its state is the waiting sign-in's, then trades the code and verifier for
 * a session. Completions run from the event loop, so tests spin until a result is there.
 */
#include <QUrlQuery>

#include "account/AccountFixture.h"
#include "support/platform/HeldKeychain.h"
#include "support/qt/ProbeTimer.h"

namespace oskavel {
namespace {

using Reply = AccountServer::Reply;
using nlohmann::json;
using EmailResult = OskavelAccount::EmailResult;

class AccountSignIn : public AccountFixture {
 protected:
  // Reads a missing message as "", so tests that must prove there is none compare message() with
  // std::nullopt instead.
  std::string messageText() { return account().message().value_or(QString()).toStdString(); }

  // Starts a browser sign-in and returns the page the browser was asked to open.
  QUrl startBrowserSignIn(OskavelAccount::Provider provider = OskavelAccount::Provider::google) {
    // The page is opened before signIn() returns, so the last entry belongs to this sign-in. If
    // nothing was opened, the test gets an empty URL and a failed expectation instead of reading
    // back() of an empty list.
    account().signIn(provider);
    EXPECT_FALSE(browser.opened.empty());
    return browser.opened.empty() ? QUrl() : QUrl(QString::fromStdString(browser.opened.back()));
  }

  // Builds a link by hand, the way another program could: `query` brings its own "?" and no state
  // is added for it.
  static QUrl callback(const QString& query) {
    return QUrl(QStringLiteral("oskavel://auth-callback") + query);
  }

  // The redirect the backend makes at the end of the sign-in that `page` began: the
  // redirect address it was given (with its state) and `query` ("a=b&c=d") added.
  static QUrl callback(const QUrl& page, const QString& query) {
    // The address is percent-encoded inside the page's query, and FullyDecoded turns it back into
    // a URL. It already has its "?state=...", so more is joined with "&": with "code=x" the result
    // ends in "?state=...&code=x". An empty query leaves the state alone.
    const QString redirect =
        QUrlQuery(page).queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded);
    return QUrl(query.isEmpty() ? redirect : redirect + QLatin1Char('&') + query);
  }
};

TEST_F(AccountSignIn, BrowserSignInExchangesTheCallbacksCodeWithTheVerifier) {
  const std::string id = server->addUser("grace@example.org", "unused password");
  const QUrl page = startBrowserSignIn();
  // Both hold from signIn() on, with no request sent yet: the client is waiting for the user in
  // the browser.
  EXPECT_TRUE(account().busy());
  EXPECT_TRUE(account().signInPending());
  EXPECT_EQ(page.host(), server->baseURL().host());
  EXPECT_EQ(QUrlQuery(page).queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));

  // Plays the user's consent on that page. The code it gives is tied to this page's challenge, so
  // it can be exchanged only with the verifier the client kept.
  const std::string code = server->authorize(page, id);
  ASSERT_FALSE(code.empty());
  EXPECT_TRUE(account().handleCallback(
      callback(page, QStringLiteral("code=") + QString::fromStdString(code))));
  ASSERT_TRUE(spinUntil([&] { return account().isSignedIn() && !account().busy(); }));
  EXPECT_EQ(account().session()->userId, id);
  EXPECT_EQ(keychainSession(), account().session());
  EXPECT_EQ(account().message(), std::nullopt);

  const auto exchange = server->requestsTo(QStringLiteral("auth/v1/token"));
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_EQ(exchange[0].target, "/auth/v1/token?grant_type=pkce");
  const json body = exchange[0].json();
  EXPECT_EQ(body["auth_code"], code);
  // PKCE allows a verifier of 43 to 128 characters, so 64 is within the standard.
  EXPECT_EQ(body["code_verifier"].get<std::string>().size(), 64u);
  // The code and the verifier are all that is sent; the state has done its work in the client and
  // stays there.
  EXPECT_EQ(body.size(), 2u);
  // A signed-in account fetches its friends at once.
  EXPECT_TRUE(spinUntil([&] { return account().profile().has_value(); }));
}

TEST_F(AccountSignIn, CallbackIsTakenOnlyWhileASignInWaitsAndOnlyOnce) {
  const std::string id = server->addUser("grace@example.org", "unused password");
  // No sign-in waits yet, so a callback is refused whatever it carries.
  EXPECT_FALSE(account().handleCallback(callback(QStringLiteral("?code=forged"))));
  EXPECT_FALSE(account().busy());

  const QUrl page = startBrowserSignIn();
  // The first link has the wrong host, the second the wrong scheme. Neither may end the sign-in
  // that is waiting.
  EXPECT_FALSE(account().handleCallback(QUrl(QStringLiteral("oskavel://elsewhere?code=x"))));
  EXPECT_FALSE(account().handleCallback(QUrl(QStringLiteral("https://auth-callback?code=x"))));
  EXPECT_TRUE(account().signInPending());

  const QUrl good =
      callback(page, QStringLiteral("code=") + QString::fromStdString(server->authorize(page, id)));
  EXPECT_TRUE(account().handleCallback(good));
  // The first call used up the waiting sign-in at once, before the exchange had its answer. The
  // same link opened twice therefore starts one exchange, not two.
  EXPECT_FALSE(account().handleCallback(good));
  ASSERT_TRUE(spinUntil([&] { return account().isSignedIn(); }));
  EXPECT_EQ(count("auth/v1/token"), 1u);
}

// Any program can open an oskavel:// link: a redirect without the state this sign-in
// sent is ignored, sends nothing to the backend, shows nothing and ends nothing.
TEST_F(AccountSignIn, ARedirectWithoutThisSignInsStateIsIgnored) {
  const std::string id = server->addUser("grace@example.org", "unused password");
  const QUrl page = startBrowserSignIn();
  // No state, a wrong one and an empty one, with a code or with an error text. The error texts
  // matter as much as the codes, since accepting one would let another program put its own words
  // on the user's screen.
  const QString forged[] = {
      QStringLiteral("?code=FORGED123"),
      QStringLiteral("?code=FORGED123&state=wrong-state"),
      QStringLiteral("?state=&code=FORGED123"),
      QStringLiteral("?error_description=Your+account+was+suspended.+Call+1-555-0100"),
      QStringLiteral("?state=wrong-state&error_description=Call+1-555-0100"),
  };
  for (const QString& query : forged) {
    EXPECT_FALSE(account().handleCallback(callback(query))) << query.toStdString();
  }
  const QString state =
      QUrlQuery(callback(page, {})).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
  // 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters of base64 without
  // padding.
  EXPECT_EQ(state.size(), 43) << "32 random bytes";
  // The first 42 of the 43 characters: a matching beginning isn't enough, the whole state has to
  // be equal.
  EXPECT_FALSE(account().handleCallback(
      callback(QStringLiteral("?state=") + state.left(42) + QStringLiteral("&code=FORGED123"))));
  EXPECT_TRUE(account().signInPending());
  EXPECT_TRUE(account().busy());
  EXPECT_EQ(account().message(), std::nullopt);
  EXPECT_EQ(count("auth/v1/token"), 0u);

  // The real redirect still works after all the forged ones, so none of them used up the state or
  // the verifier.
  EXPECT_TRUE(account().handleCallback(callback(
      page, QStringLiteral("code=") + QString::fromStdString(server->authorize(page, id)))));
  ASSERT_TRUE(spinUntil([&] { return account().isSignedIn(); }));
  EXPECT_NE(startBrowserSignIn(), page) << "every sign-in has a state of its own";
}

TEST_F(AccountSignIn, CodeFromAnotherSignInFailsTheExchange) {
  const std::string id = server->addUser("grace@example.org", "unused password");
  const QUrl first = startBrowserSignIn();
  // This code is tied to the first page's challenge, while the client keeps only the verifier of
  // the sign-in begun last.
  const std::string stale = server->authorize(first, id);
  const QUrl second = startBrowserSignIn();  // the user started again: a new verifier
  EXPECT_FALSE(account().handleCallback(
      callback(first, QStringLiteral("code=") + QString::fromStdString(stale))))
      << "the first sign-in's redirect is not the second's";
  // Here the state is the second sign-in's, so the client lets the redirect through, and it is the
  // server's comparison of verifier and challenge that stops the old code. The message below is
  // the server's own text.
  EXPECT_TRUE(account().handleCallback(
      callback(second, QStringLiteral("code=") + QString::fromStdString(stale))));
  ASSERT_TRUE(spinUntil([&] { return !account().busy(); }));
  EXPECT_FALSE(account().isSignedIn());
  EXPECT_EQ(messageText(), "code challenge does not match previously saved code verifier");
}

TEST_F(AccountSignIn, CallbackWithoutACodeShowsItsReasonAsPlainText) {
  struct Case {
    const char* query;
    const char* message;
  };
  // An empty code counts as none, and a description wins over the fixed sentences. In a query "+"
  // is a space, so "The+user+said+no" reads "The user said no". The encoded tags come out as plain
  // characters and the line break %0A as a space. With no code and no error at all, the sign-in
  // just "didn't finish".
  const Case cases[] = {
      {"?error=access_denied&error_description=The+user+said+no", "The user said no"},
      {"?error=access_denied", "Sign-in was refused."},
      {"?code=&error_description=Empty+code", "Empty code"},
      {"?code=", "Sign-in was refused."},
      {"?error_description=%3Cb%3Ebold%3C%2Fb%3E%0Anext", "<b>bold</b> next"},
      {"", "Sign-in didn't finish."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const QUrl page = startBrowserSignIn();
    // mid(1) drops the "?" of the table's text, because the page's redirect already has one and
    // the rest is joined with "&". For the empty text it stays empty.
    EXPECT_TRUE(account().handleCallback(callback(page, QString::fromLatin1(c.query).mid(1))));
    EXPECT_FALSE(account().busy());
    EXPECT_EQ(messageText(), c.message);
  }
  const QUrl page = startBrowserSignIn();
  // The text comes from outside, so its length is limited: 1000 characters go in and 300 are
  // shown.
  const QString longText(1000, QLatin1Char('a'));
  account().handleCallback(callback(page, QStringLiteral("error_description=") + longText));
  EXPECT_EQ(account().message()->size(), 300);
  EXPECT_EQ(count("auth/v1/token"), 0u);
}

TEST_F(AccountSignIn, WaitingSignInEndsQuietlyWhenCancelledOrExpired) {
  startBrowserSignIn();
  account().cancelSignIn();
  EXPECT_FALSE(account().busy());
  EXPECT_FALSE(account().signInPending());
  EXPECT_EQ(account().message(), std::nullopt);

  // A callback that comes after the time limit is refused, as a cancel.
  const QUrl page = startBrowserSignIn();
  // The state in the callback below is the right one, so its age is the only reason to refuse it.
  // Time is moved on the test's clock, which spares a real wait.
  advance(601);
  EXPECT_FALSE(account().handleCallback(callback(page, QStringLiteral("code=late"))));
  EXPECT_FALSE(account().busy());
  EXPECT_EQ(account().message(), std::nullopt);
  EXPECT_EQ(count("auth/v1/token"), 0u);
}

TEST_F(AccountSignIn, WaitingSignInExpiresByItself) {
  // Set before account() is first used, so the client works with the short limit. Nothing else
  // happens afterwards: no callback, no cancel and no change of the clock.
  signInTimeout = std::chrono::milliseconds(50);
  startBrowserSignIn(OskavelAccount::Provider::apple);
  EXPECT_TRUE(account().busy());
  ASSERT_TRUE(spinUntil([&] { return !account().busy(); }));
  EXPECT_FALSE(account().signInPending());
  EXPECT_EQ(account().message(), std::nullopt);
}

TEST_F(AccountSignIn, BrowserThatDoesNotOpenEndsTheSignIn) {
  // Makes the browser report that it couldn't open the page. The sign-in must end within the call,
  // which is why nothing spins before the checks; otherwise the client would stay busy, waiting
  // for a redirect that can't come.
  browser.opens = false;
  account().signIn(OskavelAccount::Provider::apple);
  EXPECT_FALSE(account().busy());
  EXPECT_FALSE(account().signInPending());
  EXPECT_EQ(messageText(), "Couldn't open the sign-in page.");
}

TEST_F(AccountSignIn, SignUpWaitsForConfirmationOrSignsInAtOnce) {
  // True means that the address must be confirmed first. False means signed in at once, or failed,
  // and then the message tells which.
  std::optional<bool> awaiting;
  account().signUp("new@example.org", "long enough password", [&](bool a) { awaiting = a; });
  EXPECT_TRUE(account().busy());
  ASSERT_TRUE(spinUntil([&] { return awaiting.has_value(); }));
  EXPECT_TRUE(*awaiting);
  EXPECT_FALSE(account().isSignedIn());
  EXPECT_EQ(server->requestsTo(QStringLiteral("auth/v1/signup"))[0].json(),
            (json{{"email", "new@example.org"}, {"password", "long enough password"}}));

  // From here on the server's sign-up reply already carries a session, so the client signs in
  // without a code.
  server->autoConfirm = true;
  awaiting.reset();
  account().signUp("now@example.org", "long enough password", [&](bool a) { awaiting = a; });
  ASSERT_TRUE(spinUntil([&] { return awaiting.has_value(); }));
  EXPECT_FALSE(*awaiting);
  EXPECT_TRUE(account().isSignedIn());
  EXPECT_EQ(account().session()->email, "now@example.org");

  awaiting.reset();
  account().signUp("now@example.org", "long enough password", [&](bool a) { awaiting = a; });
  ASSERT_TRUE(spinUntil([&] { return awaiting.has_value(); }));
  EXPECT_EQ(messageText(), "There's already an account with this email. Sign in instead.");
  account().signUp("short@example.org", "short", [&](bool a) { awaiting = a; });
  // `awaiting` still holds the value of the sign-up before, so waiting for it would end at once.
  // The end of busy marks this reply instead.
  ASSERT_TRUE(spinUntil([&] { return !account().busy(); }));
  EXPECT_EQ(messageText(), "Choose a longer password: at least 8 characters.");
}

TEST_F(AccountSignIn, WithoutASecretServiceTheSessionLivesInMemoryOnly) {
  server->addUser("ada@example.org", "correct horse");
  // Set before the sign-in, so the store refuses the session the client tries to save. The sign-in
  // must still end with done.
  keychain.failWith(KeychainStatus::notAvailable);
  std::optional<EmailResult> result;
  account().signIn("ada@example.org", "correct horse", false, [&](EmailResult r) { result = r; });
  ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, EmailResult::done);
  EXPECT_TRUE(account().isSignedIn());
  settle();  // the save, which the store refused
  // The store has to work again before it is read. If it still failed, the read would come back
  // empty whether or not a session had been saved.
  keychain.failWith(KeychainStatus::ok);
  EXPECT_EQ(keychainSession(), std::nullopt);
}

// A locked keyring answers nothing until its user unlocks it: the client is made and
// started at once, the main thread keeps serving (its probe timer keeps firing), and
// the saved session signs the user in when the keyring gives it.
TEST_F(AccountSignIn, ALockedKeyringHoldsUpNothingAndItsSessionSignsInWhenItAnswers) {
  signedInUser();
  // Wraps the fixture's keychain, so the session that signedInUser() stored is what the late
  // answer brings. The order of keychain, queue and client matters too: C++ destroys them in
  // reverse, so the client goes before what it uses.
  HeldKeychain locked(keychain);
  KeychainQueue queue(locked);
  OskavelAccount::Options options;
  options.baseURL = server->baseURL();
  options.publishableKey = server->publishableKey();
  options.now = [this] { return clock; };
  OskavelAccount client(queue, browser, nullptr, options);
  client.start();
  ProbeTimer probe;
  // Waits until the read is really stuck in the keyring. Checked earlier, the probe could pass
  // before anything was held.
  ASSERT_TRUE(spinUntil([&] { return locked.waiting() == 1; }));
  EXPECT_TRUE(probe.firesAgain()) << "the main thread serves while the keyring holds the read";
  EXPECT_TRUE(client.loadingSession());
  EXPECT_FALSE(client.isSignedIn());
  // start() asked for a refresh, but with no session yet no reload may begin. It has to be made up
  // for once the session is there.
  EXPECT_EQ(client.friendsReloadStarted(), 0);

  locked.answer();
  ASSERT_TRUE(spinUntil([&] { return client.isSignedIn(); }));
  EXPECT_FALSE(client.loadingSession());
  EXPECT_EQ(client.session(), stored);
  EXPECT_EQ(client.friendsReloadStarted(), 1) << "the start's refresh, once signed in";
}

// A sign-in while the keyring holds the start-up read: it ends at once, its session is
// saved once the keyring answers, and the older session read late replaces nothing.
TEST_F(AccountSignIn, ASignInWhileTheKeyringHoldsEndsAtOnceAndIsSavedWhenItAnswers) {
  signedInUser(3600, "old@example.org");
  server->addUser("ada@example.org", "correct horse");
  HeldKeychain locked(keychain);
  KeychainQueue queue(locked);
  OskavelAccount::Options options;
  options.baseURL = server->baseURL();
  options.publishableKey = server->publishableKey();
  // start() isn't called: making the client is enough to begin reading the saved session, and that
  // read is what the keyring holds.
  OskavelAccount client(queue, browser, nullptr, options);
  std::optional<EmailResult> result;
  client.signIn("ada@example.org", "correct horse", false, [&](EmailResult r) { result = r; });
  ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
  EXPECT_EQ(*result, EmailResult::done);
  EXPECT_TRUE(client.isSignedIn());
  EXPECT_EQ(client.session()->email, "ada@example.org");
  // The queue's thread may reach the held start-up read only after the sign-in ended.
  ASSERT_TRUE(spinUntil([&] { return locked.waiting() >= 1; }))
      << "the keyring has answered nothing yet";

  locked.answer();
  // Idle means that the old session has been read and the new one saved. Checked sooner, the late
  // read might not have had its chance to replace the session.
  ASSERT_TRUE(spinUntil([&] { return queue.idle(); }));
  EXPECT_FALSE(client.loadingSession());
  EXPECT_EQ(client.session()->email, "ada@example.org");
  // Reads the keychain directly, past the queue and the held wrapper, to see what was really
  // written.
  EXPECT_EQ(AccountKeychain(keychain).load(), client.session());
}

TEST_F(AccountSignIn, PublishedStateAnnouncesEveryChange) {
  server->addUser("ada@example.org", "correct horse");
  std::vector<std::string> changes;
  OskavelAccount& client = account();
  QObject::connect(&client, &OskavelAccount::sessionChanged, [&] { changes.push_back("session"); });
  QObject::connect(&client, &OskavelAccount::busyChanged, [&] { changes.push_back("busy"); });
  QObject::connect(&client, &OskavelAccount::profileChanged, [&] { changes.push_back("profile"); });
  QObject::connect(&client, &OskavelAccount::weekChanged, [&] { changes.push_back("week"); });
  // Read by name through Qt's property system, as QML bindings do, so a renamed property would
  // show here.
  EXPECT_FALSE(client.property("isSignedIn").toBool());
  std::optional<EmailResult> result;
  client.signIn("ada@example.org", "correct horse", false, [&](EmailResult r) { result = r; });
  ASSERT_TRUE(spinUntil([&] { return client.profile().has_value() && !client.week().empty(); }));
  EXPECT_TRUE(client.property("isSignedIn").toBool());
  EXPECT_FALSE(client.property("busy").toBool());
  // Only the first three are compared: busy on, busy off, then the session. The profile and the
  // week come from separate requests, whose replies may arrive in either order.
  EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + 3),
            (std::vector<std::string>{"busy", "busy", "session"}));
  // The property's type is the optional, not a plain string, so the value is wrapped as
  // std::optional<QString> to match it.
  client.setProperty("message", QVariant::fromValue(std::optional<QString>(QStringLiteral("hi"))));
  EXPECT_EQ(client.message(), QStringLiteral("hi"));
  changes.clear();
  client.signOut();
  // The session is announced first, then the data that goes with it. busy is missing because
  // signing out doesn't wait for the server.
  EXPECT_EQ(changes, (std::vector<std::string>{"session", "profile", "week"}));
}

TEST_F(AccountSignIn, PasswordSignInReportsUnconfirmedAddressesAndQuietFailures) {
  server->addUser("new@example.org", "long enough password", /*confirmed=*/false);
  server->addUser("ada@example.org", "correct horse");
  struct Case {
    const char* email;
    const char* password;
    bool quiet;
    EmailResult result;
    const char* message;  // nullptr: the message set before stays
  };
  // A quiet sign-in leaves an earlier message alone when it fails, but a successful one clears it,
  // as the last case shows. That case must stay last: it is the only one that signs in, and the
  // check after the loop relies on it.
  const Case cases[] = {
      {"new@example.org", "long enough password", false, EmailResult::needsCode, ""},
      {"new@example.org", "long enough password", true, EmailResult::needsCode, nullptr},
      {"ada@example.org", "wrong", false, EmailResult::failed,
       "That email and password don't match."},
      {"ada@example.org", "wrong", true, EmailResult::failed, nullptr},
      {"ada@example.org", "correct horse", true, EmailResult::done, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.email) + (c.quiet ? " quiet" : ""));
    account().setMessage(QStringLiteral("before"));
    std::optional<EmailResult> result;
    std::vector<bool> busy;
    auto watch = QObject::connect(&account(), &OskavelAccount::busyChanged,
                                  [&] { busy.push_back(account().busy()); });
    account().signIn(c.email, c.password, c.quiet, [&](EmailResult r) { result = r; });
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    // `busy` lives for one round only, so the connection that writes to it has to end with the
    // round.
    QObject::disconnect(watch);
    EXPECT_EQ(*result, c.result);
    EXPECT_EQ(messageText(), c.message ? c.message : "before");
    // A normal sign-in turns busy on and off exactly once, while a quiet one never touches it.
    EXPECT_EQ(busy, c.quiet ? std::vector<bool>{} : (std::vector<bool>{true, false}));
  }
  EXPECT_TRUE(account().isSignedIn());
}

TEST_F(AccountSignIn, VerifySendsTheCodesDigitsAlone) {
  server->addUser("new@example.org", "long enough password", /*confirmed=*/false);
  // Asking for a code again is what gives this user a pending one; the wait below ends when the
  // server has made it.
  account().resendCode("new@example.org");
  ASSERT_TRUE(
      spinUntil([&] { return !server->userByEmail("new@example.org")->pendingCode.empty(); }));
  const std::string code = server->userByEmail("new@example.org")->pendingCode;
  // Typed the way people copy codes: 123456 would become "12 34-56". The body checked below must
  // hold the bare digits.
  const std::string typed = code.substr(0, 2) + " " + code.substr(2, 2) + "-" + code.substr(4);
  std::optional<bool> verified;
  account().verify("new@example.org", typed, false, [&](bool v) { verified = v; });
  ASSERT_TRUE(spinUntil([&] { return verified.has_value(); }));
  EXPECT_TRUE(*verified);
  EXPECT_TRUE(account().isSignedIn());
  const auto sentBody = server->requestsTo(QStringLiteral("auth/v1/verify"))[0].json();
  EXPECT_EQ(sentBody, (json{{"type", "signup"}, {"email", "new@example.org"}, {"token", code}}));
  EXPECT_EQ(server->requestsTo(QStringLiteral("auth/v1/resend"))[0].json(),
            (json{{"type", "signup"}, {"email", "new@example.org"}}));

  verified.reset();
  // The third argument chooses the type sent: false gives "signup" as above, true gives
  // "recovery".
  account().verify("new@example.org", "000000", true, [&](bool v) { verified = v; });
  ASSERT_TRUE(spinUntil([&] { return verified.has_value(); }));
  EXPECT_FALSE(*verified);
  EXPECT_EQ(messageText(), "That code is wrong or has expired. Ask for a new one.");
  EXPECT_EQ(server->requestsTo(QStringLiteral("auth/v1/verify"))[1].json()["type"], "recovery");

  // A success status with a user but no tokens. Without a session there is nothing to sign in
  // with, so the client must report failure in spite of the 200.
  server->failNext(QStringLiteral("auth/v1/verify"), Reply::json(200, {{"user", {{"id", "x"}}}}));
  verified.reset();
  account().verify("new@example.org", "1", false, [&](bool v) { verified = v; });
  ASSERT_TRUE(spinUntil([&] { return verified.has_value(); }));
  EXPECT_FALSE(*verified);
  EXPECT_EQ(messageText(), "That code didn't work.");
}

TEST_F(AccountSignIn, PasswordResetAndNewPasswordReportTheBackendsAnswer) {
  std::optional<bool> accepted;
  account().sendPasswordReset("ada@example.org", [&](bool a) { accepted = a; });
  ASSERT_TRUE(spinUntil([&] { return accepted.has_value(); }));
  EXPECT_TRUE(*accepted);
  EXPECT_EQ(server->requestsTo(QStringLiteral("auth/v1/recover"))[0].json(),
            (json{{"email", "ada@example.org"}}));

  signedInUser();
  OskavelAccount::Options options;
  options.baseURL = server->baseURL();
  options.publishableKey = server->publishableKey();
  // The fixture's account() has been in use, signed out, since before this session was stored. A
  // new client reads the saved session when it is made, and loaded() waits for that.
  OskavelAccount client(secrets, browser, nullptr, options);
  ASSERT_TRUE(loaded(client));
  accepted.reset();
  client.setPassword("short", [&](bool a) { accepted = a; });
  ASSERT_TRUE(spinUntil([&] { return accepted.has_value(); }));
  EXPECT_FALSE(*accepted);
  EXPECT_EQ(client.message(), QStringLiteral("Choose a longer password: at least 8 characters."));
}

TEST_F(AccountSignIn, SignOutEndsTheSessionHereAndOnTheServer) {
  account().signOut();  // signed out already: nothing sent
  EXPECT_TRUE(server->requests().empty());

  signedInUser();
  OskavelAccount::Options options;
  options.baseURL = server->baseURL();
  options.publishableKey = server->publishableKey();
  OskavelAccount client(secrets, browser, nullptr, options);
  ASSERT_TRUE(loaded(client));
  ASSERT_TRUE(client.isSignedIn());
  client.signOut();
  // Checked without spinning: the session is gone here before the server has heard of it, so a
  // slow or absent server can't keep the user signed in.
  EXPECT_FALSE(client.isSignedIn());
  EXPECT_EQ(keychainSession(), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return count("auth/v1/logout") == 1; }));
  const auto logout = server->requestsTo(QStringLiteral("auth/v1/logout"))[0];
  // The client has already forgotten the session when this goes out, so the logout call must keep
  // the old token for itself.
  EXPECT_EQ(logout.header("Authorization"),
            QByteArray::fromStdString("Bearer " + stored->accessToken));
  EXPECT_EQ(logout.json(), json::object());
  // The logout being counted doesn't prove that it took effect, so this waits until the server
  // really refuses the refresh token.
  ASSERT_TRUE(spinUntil([&] { return !server->refreshTokenValid(stored->refreshToken); }));
}

TEST_F(AccountSignIn, DeletingTheAccountForgetsTheSession) {
  const std::string id = signedInUser();
  std::optional<bool> deleted;
  account().deleteAccount([&](bool d) { deleted = d; });
  EXPECT_TRUE(account().busy());
  ASSERT_TRUE(spinUntil([&] { return deleted.has_value(); }));
  EXPECT_TRUE(*deleted);
  EXPECT_FALSE(account().busy());
  EXPECT_FALSE(account().isSignedIn());
  EXPECT_EQ(keychainSession(), std::nullopt);
  EXPECT_EQ(messageText(), "Your account and its data are deleted.");
  EXPECT_EQ(server->user(id), nullptr);
  // The body is an empty object: the token alone says whose account is meant, and no id is sent
  // that could name another one.
  EXPECT_EQ(server->requestsTo(QStringLiteral("rest/v1/rpc/delete_my_account"))[0].json(),
            json::object());
}

TEST_F(AccountSignIn, FailedDeletionKeepsTheUserSignedIn) {
  signedInUser();
  server->failNext(QStringLiteral("rest/v1/rpc/delete_my_account"),
                   Reply::json(500, {{"message", "boom"}}));
  std::optional<bool> deleted;
  account().deleteAccount([&](bool d) { deleted = d; });
  ASSERT_TRUE(spinUntil([&] { return deleted.has_value(); }));
  EXPECT_FALSE(*deleted);
  // The session must outlive a failed deletion. The account still exists, and without a session
  // the user couldn't try again.
  EXPECT_TRUE(account().isSignedIn());
  EXPECT_EQ(messageText(), "boom");
}

TEST_F(AccountSignIn, StartSchedulesTheTimerAndSendsNothingWhileSignedOut) {
  account().start();
  ASSERT_NE(account().uploadTimer(), nullptr);
  EXPECT_TRUE(account().uploadTimer()->isActive());
  // In milliseconds: 900000 / 1000 / 60 is 15 minutes between uploads.
  EXPECT_EQ(account().uploadTimer()->interval(), 900000);
  // Nothing to wait for when proving that nothing is sent, so the loop simply runs for 50 ms.
  spinUntil([] { return false; }, 50);
  EXPECT_TRUE(server->requests().empty());
  // An explicit refresh is as silent as the one from start() while there is no session.
  account().refresh(true);
  spinUntil([] { return false; }, 50);
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(AccountSignIn, StartWhileSignedInReloadsAtOnce) {
  signedInUser();
  account().start();
  // Both are waited for because they come in separate replies.
  ASSERT_TRUE(
      spinUntil([&] { return account().profile().has_value() && !account().week().empty(); }));
  EXPECT_EQ(account().profile()->id, stored->userId);
  // One entry: starting asks for the days once, and for 14 of them.
  EXPECT_EQ(daysAsked, std::vector<int>{14});
}

}  // namespace
}  // namespace oskavel

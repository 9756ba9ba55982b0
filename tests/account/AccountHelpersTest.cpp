/*
 * Checks the account code's pure functions: PKCE values, the authorize URL, upload rows, text
 * cleaning, error texts, token replies, UUIDs and base URLs. Inputs go straight into static or
 * free functions, so no server, client object or event loop is involved. Most tests walk a table
 * of cases and use SCOPED_TRACE to name the failing one. The expected values pin down formats that
 * the sign-in and upload requests depend on.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>
#include <set>

#include "ChairDays.h"
#include "account/AccountConfig.h"
#include "account/AccountIds.h"
#include "account/OskavelAccount.h"
#include "account/Pkce.h"
#include "settings/Preferences.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using nlohmann::json;

TEST(Pkce, ChallengeMatchesTheStandardsExample) {
  // RFC 7636, appendix B.
  EXPECT_EQ(Pkce::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, VerifiersAre64CharactersOfTheAlphabetAndDiffer) {
  const std::string alphabet = Pkce::alphabet;
  // RFC 7636 allows 26 upper-case and 26 lower-case letters, 10 digits and the 4 marks - . _ ~,
  // which makes 66.
  ASSERT_EQ(alphabet.size(), 66u);
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string verifier = Pkce::makeVerifier();
    ASSERT_EQ(verifier.size(), 64u);
    EXPECT_EQ(verifier.find_first_not_of(alphabet), std::string::npos) << verifier;
    const std::string challenge = Pkce::challenge(verifier);
    // A SHA-256 digest is 32 bytes, which Base64 turns into 44 characters including one "=" of
    // padding. Without the padding 43 remain.
    EXPECT_EQ(challenge.size(), 43u);
    // These three would need escaping in a query, which is why PKCE uses the URL form of Base64
    // with no padding.
    EXPECT_EQ(challenge.find_first_of("=+/"), std::string::npos);
    seen.insert(verifier);
  }
  // The set drops duplicates, so 50 entries mean that no verifier came twice.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(OskavelAccount, AuthorizeURLCarriesItsQueryItemsInOrder) {
  const QUrl url =
      OskavelAccount::authorizeURL(QUrl(QStringLiteral("https://abc.example.co")),
                                   OskavelAccount::Provider::google, "CHALLENGE", "STATE-1_x");
  EXPECT_EQ(url.toString(QUrl::RemoveQuery),
            QStringLiteral("https://abc.example.co/auth/v1/authorize"));
  // redirect_to is itself a URL with a query of its own, so it is compared decoded. The list
  // comparison is by position and therefore checks the order too.
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  // The state travels inside redirect_to and not as an item of its own, so it comes back as part
  // of the callback URL.
  const QList<QPair<QString, QString>> expected{
      {QStringLiteral("provider"), QStringLiteral("google")},
      {QStringLiteral("redirect_to"), QStringLiteral("oskavel://auth-callback?state=STATE-1_x")},
      {QStringLiteral("code_challenge"), QStringLiteral("CHALLENGE")},
      {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
  EXPECT_EQ(items, expected);
  EXPECT_EQ(QString::fromLatin1(OskavelAccount::rawValue(OskavelAccount::Provider::apple)),
            QStringLiteral("apple"));
}

// One day and the row it should become. The four figures are compared only when kept is true.
struct RowCase {
  const char* name;
  ChairDay day;
  bool kept;
  int64_t seated;
  int64_t active;
  int64_t steps;
  int64_t sessions;
};

TEST(OskavelAccount, DailyRowsKeepUsedDaysAndRoundToMinutes) {
  // Comparisons with NaN are false and converting it to an integer is undefined in C++, so such
  // figures have to be caught before rounding. The case that uses it is kept for its 3 steps
  // alone.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Whether a day is kept is decided on seconds, before rounding: 59 s of movement would round to
  // 1 minute, yet the day is dropped. Minutes are capped at a full day, so 90000 s gives 1440 and
  // not 1500. Seated minutes are raised to at least the active ones: 60 s on with 150 s moving
  // gives 3 and 3.
  const RowCase cases[] = {
      {"29 s, nothing else: dropped", chairDay("2026-12-01", 29, 0, 0, 0), false, 0, 0, 0, 0},
      {"90 s on, 30 s moving", chairDay("2026-12-02", 90, 30, 0, 1), true, 2, 1, 0, 1},
      {"30 s on, one session", chairDay("2026-12-03", 30, 0, 0, 1), true, 1, 0, 0, 1},
      {"a minute of movement alone", chairDay("2026-12-04", 0, 60, 0, 0), true, 1, 1, 0, 0},
      {"59 s of movement: dropped", chairDay("2026-12-05", 0, 59, 0, 0), false, 0, 0, 0, 0},
      {"steps alone", chairDay("2026-12-06", 0, 0, 12, 0), true, 0, 0, 12, 0},
      {"25 hours", chairDay("2026-12-07", 90000, 90000, 20000, 3), true, 1440, 1440, 20000, 3},
      {"moving more than connected", chairDay("2026-12-08", 60, 150, 0, 1), true, 3, 3, 0, 1},
      {"half minutes round away from zero", chairDay("2026-12-09", 150, 90, 0, 1), true, 3, 2, 0,
       1},
      {"negative counts become 0", chairDay("2026-12-10", 120, 60, -5, -1), true, 2, 1, 0, 0},
      {"figures that are not numbers count as none", chairDay("2026-12-11", nan, nan, 3, 0), true,
       0, 0, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = OskavelAccount::dailyRows({c.day}, "user-1");
    // An ASSERT, because rows[0] below must not be read from an empty array.
    ASSERT_EQ(rows.size(), c.kept ? 1u : 0u);
    if (!c.kept) {
      continue;
    }
    const json expected = {{"user_id", "user-1"},
                           {"day", c.day.day},
                           {"seated_minutes", c.seated},
                           {"active_minutes", c.active},
                           {"steps", c.steps},
                           {"sessions", c.sessions},
                           {"source", "mac"}};
    EXPECT_EQ(rows[0], expected);
  }
}

TEST(OskavelAccount, DailyRowsFollowTheOrderOfTheDays) {
  // The middle day is unused and vanishes without leaving a gap or a null row.
  const auto rows = OskavelAccount::dailyRows(
      {chairDay("2026-12-01", 600, 0, 0, 1), chairDay("2026-12-02", 0, 0, 0, 0),
       chairDay("2026-12-03", 60, 0, 0, 1)},
      "u");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["day"], "2026-12-01");
  EXPECT_EQ(rows[1]["day"], "2026-12-03");
}

TEST(OskavelAccount, FriendCodeIsUpperCasedLettersAndDigits) {
  // Separators are removed inside the code as well as at its ends, so a code copied in groups
  // still works.
  EXPECT_EQ(OskavelAccount::cleanFriendCode(QStringLiteral(" k7q2-x9 m ")),
            QStringLiteral("K7Q2X9M"));
  EXPECT_EQ(OskavelAccount::cleanFriendCode(QStringLiteral("--- ")), QString());
  EXPECT_EQ(OskavelAccount::cleanFriendCode(QStringLiteral("ab.c;d'\"e")), QStringLiteral("ABCDE"));
}

TEST(OskavelAccount, DisplayNameIsTrimmedAndCutAt40VisibleCharacters) {
  EXPECT_EQ(OskavelAccount::cleanDisplayName(QStringLiteral("  \n\t ")), std::nullopt);
  EXPECT_EQ(OskavelAccount::cleanDisplayName(QStringLiteral("\n Ada L. \t")),
            QStringLiteral("Ada L."));
  const QString fifty(50, QLatin1Char('n'));
  // For plain letters one visible character is one QString unit, so the cut falls at 40 units.
  EXPECT_EQ(OskavelAccount::cleanDisplayName(fifty), fifty.left(40));
  // Each "é" written as e plus a combining accent, and each flag, is one character.
  QString accents;
  for (int i = 0; i < 45; ++i) {
    accents += QStringLiteral("e\u0301");
  }
  // Each accented letter takes two UTF-16 units, so 40 visible characters are 80 units. Cutting at
  // 40 units would keep only 20 letters.
  EXPECT_EQ(OskavelAccount::cleanDisplayName(accents), accents.left(80));
  QString flags;
  for (int i = 0; i < 41; ++i) {
    flags += QStringLiteral("\U0001F1E8\U0001F1ED");
  }
  // A flag is two code points outside the basic plane, four UTF-16 units in all, so 40 flags are
  // 160 units. A cut elsewhere could split a flag into halves.
  EXPECT_EQ(OskavelAccount::cleanDisplayName(flags), flags.left(160));
}

TEST(OskavelAccount, FriendlyTextsFollowCodeThenMessageThenTransport) {
  struct Case {
    AccountError error;
    std::string text;
  };
  // The message "x" in the first cases shows that the code alone picks the text. P0001 is shared
  // by several database errors, so there the message decides. A transport failure hides its
  // technical wording, and whatever is not recognised passes through unchanged, as the last case
  // shows.
  const Case cases[] = {
      {AccountError("x", "invalid_credentials", 400), "That email and password don't match."},
      {AccountError("x", "user_already_exists", 422),
       "There's already an account with this email. Sign in instead."},
      {AccountError("x", "weak_password", 422), "Choose a longer password: at least 8 characters."},
      {AccountError("x", "otp_expired", 403),
       "That code is wrong or has expired. Ask for a new one."},
      {AccountError("x", "over_email_send_rate_limit", 429),
       "Too many emails just now. Try again in a little while."},
      {AccountError("no user with that code", "P0001", 400),
       "No one has that friend code. Check it and try again."},
      {AccountError("that is your own code", "P0001", 400), "That's your own friend code."},
      {AccountError::transportFailure("Connection refused"),
       "Oskavel can't reach the server. Check your internet connection."},
      {AccountError("Please sign in again."), "Please sign in again."},
      {AccountError("Something went wrong (503).", std::nullopt, 503),
       "Something went wrong (503)."},
      {AccountError("No User With That Code", std::nullopt, 400), "No User With That Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.message);
    EXPECT_EQ(OskavelAccount::friendly(c.error), c.text);
  }
}

TEST(OskavelAccount, TokenReplyMakesASessionOnlyWithItsRequiredParts) {
  const AccountTime now(std::chrono::duration<double>(1'800'000'000));
  // Both expiry forms are present and disagree on purpose: expires_in would give now + 10 s,
  // expires_at gives now + 500 s. The absolute time wins.
  const json full = {{"access_token", "a"},
                     {"refresh_token", "r"},
                     {"expires_in", 10},
                     {"expires_at", 1'800'000'500},
                     {"user", {{"id", "u"}, {"email", "ada@example.org"}}}};
  auto session = OskavelAccount::session(full, now);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->expiresAt.time_since_epoch().count(), 1'800'000'500.0);
  EXPECT_EQ(session->email, "ada@example.org");
  EXPECT_EQ(session->userId, "u");

  json in = full;
  in.erase("expires_at");
  // With no absolute time, the lifetime is added to the moment passed in as now.
  EXPECT_EQ(OskavelAccount::session(in, now)->expiresAt, now + std::chrono::duration<double>(10));
  json neither = in;
  neither.erase("expires_in");
  neither["user"].erase("email");
  session = OskavelAccount::session(neither, now);
  // With neither form the session is taken to last an hour, so a reply without an expiry is still
  // usable.
  EXPECT_EQ(session->expiresAt, now + std::chrono::duration<double>(3600));
  EXPECT_EQ(session->email, std::nullopt);

  // In turn: no user id, an id that is a number, an access token that is a number, no access
  // token, and two replies that are not objects. Each must give no session and must not throw.
  for (const char* broken : {R"({"access_token":"a","refresh_token":"r","user":{}})",
                             R"({"access_token":"a","refresh_token":"r","user":{"id":7}})",
                             R"({"access_token":1,"refresh_token":"r","user":{"id":"u"}})",
                             R"({"refresh_token":"r","user":{"id":"u"}})", R"("text")", "null"}) {
    SCOPED_TRACE(broken);
    EXPECT_EQ(OskavelAccount::session(json::parse(broken), now), std::nullopt);
  }
}

TEST(AccountIds, OnlyTheUUIDFormPasses) {
  // The mixed case is deliberate: hex digits of either case pass.
  EXPECT_TRUE(isUUID("9b2f3c1e-77aa-4c3d-8e9f-0123456789AB"));
  // Besides empty input these cover missing hyphens, one digit too few, one too many, a letter
  // beyond f, filter syntax, and a right-length string with "&" where a hyphen belongs.
  for (const char* bad :
       {"", "9b2f3c1e77aa4c3d8e9f0123456789ab", "9b2f3c1e-77aa-4c3d-8e9f-0123456789a",
        "9b2f3c1e-77aa-4c3d-8e9f-0123456789abc", "9b2f3c1e-77aa-4c3d-8e9f-0123456789ag",
        "x,addressee.eq.y)", "9b2f3c1e-77aa-4c3d-8e9f&0123456789ab"}) {
    EXPECT_FALSE(isUUID(bad)) << bad;
  }
}

TEST(AccountConfig, OnlyHttpsOrLoopbackHttpBaseURLsAreTaken) {
  struct Case {
    const char* url;
    const char* taken;  // nullptr: refused
  };
  // Plain http is taken for loopback hosts only, and a private network address does not count as
  // one. Even with https, a path, user info or a query is refused. A lone trailing slash is
  // accepted but dropped, so paths can be appended in one way.
  const Case cases[] = {
      {"https://abc.example.co", "https://abc.example.co"},
      {"https://abc.example.co/", "https://abc.example.co"},
      {"http://127.0.0.1:5555", "http://127.0.0.1:5555"},
      {"http://[::1]:80", "http://[::1]:80"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://abc.example.co", nullptr},
      {"http://10.0.0.2", nullptr},
      {"https://abc.example.co/rest", nullptr},
      {"https://user:pw@abc.example.co", nullptr},
      {"https://abc.example.co?x=1", nullptr},
      {"file:///etc/passwd", nullptr},
      {"not a url", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = AccountConfig::accepted(QString::fromLatin1(c.url));
    if (c.taken) {
      ASSERT_TRUE(url);
      EXPECT_EQ(url->toString(), QString::fromLatin1(c.taken));
    } else {
      EXPECT_EQ(url, std::nullopt);
    }
  }
}

TEST(AccountConfig, PreferenceReplacesTheBuiltInURLOnlyWhenAcceptable) {
  MemoryDefaults defaults;
  // Worked out through the same check, with an empty URL as the fallback, so the test holds
  // whatever the built-in value is.
  const QUrl builtIn = AccountConfig::accepted(AccountConfig::builtInBaseURL()).value_or(QUrl());
  EXPECT_EQ(AccountConfig::baseURL(&defaults), builtIn);
  defaults.set(std::string(Preferences::accountBaseURL.key), std::string("http://127.0.0.1:9"));
  EXPECT_EQ(AccountConfig::baseURL(&defaults), QUrl(QStringLiteral("http://127.0.0.1:9")));
  // A refused preference falls back to the built-in URL; the value accepted just before is not
  // remembered.
  defaults.set(std::string(Preferences::accountBaseURL.key),
               std::string("http://attacker.example"));
  EXPECT_EQ(AccountConfig::baseURL(&defaults), builtIn);
  // A preference of the wrong type is treated like a missing one.
  defaults.set(std::string(Preferences::accountBaseURL.key), int64_t{3});
  EXPECT_EQ(AccountConfig::baseURL(&defaults), builtIn);
}

}  // namespace
}  // namespace oskavel

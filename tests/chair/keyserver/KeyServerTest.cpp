#include "chair/keyserver/KeyServer.h"

#include <gtest/gtest.h>

#include <QThread>
#include <chrono>
#include <fstream>
#include <future>

#include "chair/keyserver/KeyFetch.h"
#include "chair/keyserver/MacInfo.h"
#include "platform/NetworkThread.h"
#include "support/common/TempDir.h"
#include "support/keyserver/LocalKeyServer.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;
using Failure = KeyServer::Failure;

// Upper bound for one completion, so a lost callback fails the test instead of hanging it. It has
// to stay above the 300 ms client timeout and below the 60 s reply delays used further down.
constexpr auto replyWait = 20s;

// A complete challenge record. Its serial is the one challenge() sends by default, and the
// adjacent raw literals join into a single JSON object.
const char* challengeBody =
    R"({"serial":"ABCDEF01-23456789-ABCDEF01","nonce":"00112233445566778899aabbccddeeff",)"
    R"("expires":1766000000,"token":"t0k"})";

// Member order matters here: client_ is built from defaults_, macInfo_ and network_, so it comes
// last and is destroyed first, while the network thread and the server still exist.
class KeyServerTest : public ::testing::Test {
 protected:
  // Runs after macInfo_ and client_ are already constructed. The tests therefore rely on both
  // reading lazily: the model file and the URL preference come into being only here, yet the
  // requests must carry "Test Box" and reach server_.
  KeyServerTest() {
    std::ofstream(dir_.path() / "os-release") << "ID=debian\nVERSION_ID=12\n";
    std::ofstream(dir_.path() / "product_name") << "Test Box\n";
    defaults_.set("keyServerURL", server_.url());
  }

  // Runs one call and waits for its one completion; records the thread it ran on.
  template <class T, class Call>
  KeyServer::Result<T> await(Call call) {
    // Shared rather than local, because the callback may still hold the promise after a timeout
    // has made await() return, and because a promise can't be copied along with a callback.
    auto promise = std::make_shared<std::promise<KeyServer::Result<T>>>();
    auto future = promise->get_future();
    // The thread is recorded before set_value(), so it is visible to the test once the future is
    // ready. A second completion would make set_value() throw, as a promise takes one value.
    call([this, promise](KeyServer::Result<T> result) {
      completionThread_ = QThread::currentThread();
      promise->set_value(std::move(result));
    });
    // On a timeout the test is marked as failed and a Failure is returned, so callers can go on
    // examining the result without blocking in get().
    if (future.wait_for(replyWait) != std::future_status::ready) {
      ADD_FAILURE() << "no completion";
      return Failure{"test", "no completion"};
    }
    return future.get();
  }

  // The serial is captured by reference, which holds because await() invokes the call before it
  // returns.
  KeyServer::Result<KeyChallenge> challenge(
      const std::string& serial = "ABCDEF01-23456789-ABCDEF01") {
    return await<KeyChallenge>([&](auto done) { client_.challenge(serial, done); });
  }

  // An unexpected success is reported and gives an empty Failure; std::get<1> on it would throw
  // and hide the checks that follow.
  static Failure failureOf(const auto& result) {
    EXPECT_EQ(result.index(), 1u) << "expected a failure";
    return result.index() == 1 ? std::get<1>(result) : Failure{};
  }

  TempDir dir_;
  MemoryDefaults defaults_;
  MacInfo macInfo_{defaults_, {{dir_.path() / "os-release"}, dir_.path() / "product_name"}};
  LocalKeyServer server_;
  NetworkThread network_;
  KeyServer client_{defaults_, macInfo_, network_};
  // Null until the first await() completes, then overwritten by each later one.
  QThread* completionThread_ = nullptr;
};

TEST_F(KeyServerTest, ChallengePostsTheSerialWithTheHeadersAndDecodesTheReply) {
  server_.queue("v1/challenge", HttpReply::json(200, challengeBody));
  auto result = challenge();
  // The message after << is evaluated only when the assertion fails, so failureOf() doesn't add
  // its own error on success. The same holds for problems().front() below, which needs a non-empty
  // list.
  ASSERT_EQ(result.index(), 0u) << failureOf(result).message;
  EXPECT_EQ(std::get<KeyChallenge>(result),
            (KeyChallenge{"ABCDEF01-23456789-ABCDEF01", "00112233445566778899aabbccddeeff",
                          1766000000, "t0k"}));
  EXPECT_EQ(completionThread_, network_.thread());

  EXPECT_TRUE(server_.problems().empty()) << server_.problems().front();
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest& request = requests[0];
  EXPECT_EQ(request.path, "/v1/challenge");
  EXPECT_EQ(nlohmann::json::parse(request.body),
            (nlohmann::json{{"serial", "ABCDEF01-23456789-ABCDEF01"}}));
  EXPECT_EQ(request.header("User-Agent"), "Oskavel/" + MacInfo::appVersion());
  EXPECT_EQ(request.header("X-Oskavel-OS"), macInfo_.osVersion());
  EXPECT_EQ(request.header("X-Oskavel-Model"), "Test Box");
  EXPECT_EQ(request.header("X-Oskavel-Install"), macInfo_.installID());
  EXPECT_EQ(request.header("Content-Type"), "application/json");
}

// Two sources of failure are told apart. A body that parses as a refusal keeps its code and
// message, whatever the HTTP status; anything else that isn't the full record gets no code and a
// text naming the status.
TEST_F(KeyServerTest, RepliesThatAreNotTheRecordBecomeFailures) {
  struct Case {
    const char* name;
    HttpReply reply;
    Failure failure;
    // What the user gets to read: a known code has a fixed text, an unknown or absent one falls
    // back to the message. So "rate_limited" hides "later", while "maintenance" shows "Back soon."
    const char* description;
  };
  // The 200 cases show that the status alone proves nothing: a missing token fails, a refusal body
  // still counts as a refusal, and an expiry of 1.5 is rejected instead of being cut to 1.
  const Case cases[] = {
      {"refusal with a known code",
       HttpReply::error(401, "unknown_chair", "x"),
       {"unknown_chair", "x"},
       "The key server doesn't know this Oskavel yet."},
      {"rate limited",
       HttpReply::error(429, "rate_limited", "later"),
       {"rate_limited", "later"},
       "Too many tries. Wait a minute and try again."},
      {"refusal with an unknown code shows its message",
       HttpReply::error(503, "maintenance", "Back soon."),
       {"maintenance", "Back soon."},
       "Back soon."},
      {"html error page",
       [] {
         auto r = HttpReply::json(500, "<html><body>oops</body></html>");
         // json() presets a JSON content type, so it is replaced to make the reply look like an
         // ordinary web server's error page.
         r.contentType = "text/html";
         return r;
       }(),
       {std::nullopt, "Unexpected reply from the key server (HTTP 500)."},
       "Unexpected reply from the key server (HTTP 500)."},
      {"200 without token",
       HttpReply::json(200, R"({"serial":"A","nonce":"00","expires":1})"),
       {std::nullopt, "Unexpected reply from the key server (HTTP 200)."},
       "Unexpected reply from the key server (HTTP 200)."},
      {"200 that is a refusal",
       HttpReply::error(200, "bad_challenge", "stale"),
       {"bad_challenge", "stale"},
       "The request timed out. Try again."},
      {"200 with a fractional expiry",
       HttpReply::json(200, R"({"serial":"A","nonce":"00","expires":1.5,"token":"t"})"),
       {std::nullopt, "Unexpected reply from the key server (HTTP 200)."},
       "Unexpected reply from the key server (HTTP 200)."},
      {"empty 404",
       HttpReply::json(404, ""),
       {std::nullopt, "Unexpected reply from the key server (HTTP 404)."},
       "Unexpected reply from the key server (HTTP 404)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.queue("v1/challenge", c.reply);
    Failure failure = failureOf(challenge());
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(failure.description(), c.description);
  }
}

// The code travels from the reply body through Failure into KeyFetch::backoff(), which picks the
// delay by it. The result is in seconds, and even the first attempt gets the full 3600.
TEST_F(KeyServerTest, UnknownChairWaitsAnHourBeforeTheNextTry) {
  server_.queue("v1/challenge", HttpReply::error(401, "unknown_chair", "x"));
  Failure failure = failureOf(challenge());
  EXPECT_EQ(KeyFetch::backoff(1, failure.code), 3600);
}

// The server accepts the request and then drops the connection without a reply. This maps to the
// code "offline", whose fixed text replaces the platform's message.
TEST_F(KeyServerTest, ADroppedConnectionCountsAsOffline) {
  server_.queue("v1/challenge", HttpReply::dropped());
  Failure failure = failureOf(challenge());
  EXPECT_EQ(failure.code, "offline");
  EXPECT_EQ(failure.description(),
            "No internet connection. Oskavel needs it once to get its keys.");
}

TEST_F(KeyServerTest, ARefusedConnectionGivesThePlatformsText) {
  // The inner server lives just long enough to yield a port number. Once it is destroyed nothing
  // listens there, so connecting to that port is refused.
  uint16_t port;
  {
    LocalKeyServer gone;
    port = gone.port();
  }
  defaults_.set("keyServerURL", "http://127.0.0.1:" + std::to_string(port) + "/");
  Failure failure = failureOf(challenge());
  // Unlike a dropped connection, a refused one carries no code, so description() hands on the
  // platform's wording. That wording varies, hence the check that it merely isn't empty.
  EXPECT_EQ(failure.code, std::nullopt);
  EXPECT_FALSE(failure.message.empty());
  EXPECT_EQ(failure.description(), failure.message);
}

TEST_F(KeyServerTest, WithoutAKeyServerEveryCallFailsWithTheFixedTextAndNothingIsSent) {
  defaults_.remove("keyServerURL");
  // Neither source of an address is left: the preference was removed above and the last argument
  // gives no built-in one.
  KeyServer none(defaults_, macInfo_, network_, KeyServer::defaultTimeout, "");
  EXPECT_FALSE(none.isSetUp());
  const Failure notSetUp{"not_set_up", "The key server is not set up."};
  // Braced initialisers run from left to right, so the three calls go one after another and
  // completionThread_ ends up holding the thread of the activity call.
  Failure failures[] = {
      failureOf(await<KeyChallenge>(
          [&](auto done) { none.challenge("ABCDEF01-23456789-ABCDEF01", done); })),
      failureOf(await<KeyServerKeys>([&](auto done) { none.keys(KeyFetchRequest{}, done); })),
      failureOf(await<ActivityReply>([&](auto done) { none.activity(ActivityPayload{}, done); })),
  };
  for (const Failure& failure : failures) {
    EXPECT_EQ(failure, notSetUp);
    EXPECT_EQ(failure.description(), "The key server is not set up.");
  }
  // A completion run inside the call itself would have recorded the test's own thread. Callers can
  // thus count on never being re-entered, even for a failure known at once.
  EXPECT_NE(completionThread_, QThread::currentThread()) << "answered later, as every call";
  EXPECT_TRUE(server_.requests().empty());

  defaults_.set("keyServerURL", server_.url());  // the preference can name one
  // The same client object becomes usable, since the preference is looked up again and not fixed
  // at construction.
  EXPECT_TRUE(none.isSetUp());
  server_.queue("v1/challenge", HttpReply::json(200, challengeBody));
  EXPECT_EQ(await<KeyChallenge>([&](auto done) {
              none.challenge("ABCDEF01-23456789-ABCDEF01", done);
            }).index(),
            0u);
  EXPECT_EQ(server_.requests().size(), 1u);
}

// The client gives up after 300 ms although the reply is due after 60 s. Were the timeout ignored,
// await() would stop at 20 s with the code "test", and the check for no code would fail.
TEST_F(KeyServerTest, ASlowServerRunsIntoTheTimeout) {
  KeyServer impatient(defaults_, macInfo_, network_, 300ms);
  server_.queue("v1/challenge", HttpReply::json(200, challengeBody).after(60s));
  auto result = await<KeyChallenge>(
      [&](auto done) { impatient.challenge("ABCDEF01-23456789-ABCDEF01", done); });
  Failure failure = failureOf(result);
  EXPECT_EQ(failure.code, std::nullopt);
  EXPECT_FALSE(failure.message.empty());
}

// The reply's key1 is in upper case and must come back exactly so: keys are passed on without
// changing their letter case.
TEST_F(KeyServerTest, KeysPostsTheSignedRequestAndDecodesThePair) {
  server_.queue("v1/keys", HttpReply::json(200, R"({"serial":"ABCDEF01-23456789-ABCDEF01",)"
                                                R"("key1":"00112233445566778899AABBCCDDEEFF",)"
                                                R"("key2":"ffeeddccbbaa99887766554433221100"})"));
  KeyFetchRequest request{"ABCDEF01-23456789-ABCDEF01", "00112233445566778899aabbccddeeff",
                          1766000000, "t0k", "0f0e0d0c0b0a09080706050403020100"};
  auto result = await<KeyServerKeys>([&](auto done) { client_.keys(request, done); });
  ASSERT_EQ(result.index(), 0u) << failureOf(result).message;
  EXPECT_EQ(std::get<KeyServerKeys>(result).key1, "00112233445566778899AABBCCDDEEFF");
  EXPECT_TRUE(server_.problems().empty());
  auto body = nlohmann::json::parse(server_.requests().at(0).body);
  EXPECT_EQ(body.at("signed"), "0f0e0d0c0b0a09080706050403020100");
  // Decoding the sent body back into a KeyFetchRequest compares all its fields in one step; the
  // line above pins the JSON name "signed" separately, which a round trip alone would not.
  EXPECT_EQ(body.get<KeyFetchRequest>(), request);
}

// The client compares the serial in the reply with the one it asked for, ignoring letter case. The
// request uses lower case, so the upper-case reply matches, while a difference in the last digit
// alone is refused.
TEST_F(KeyServerTest, KeysForAnotherSerialThanAskedAreRefused) {
  KeyFetchRequest request{"abcdef01-23456789-abcdef01", "00112233445566778899aabbccddeeff", 1, "t",
                          "0f0e0d0c0b0a09080706050403020100"};
  struct Case {
    const char* replySerial;
    bool accepted;
  };
  const Case cases[] = {
      {"ABCDEF01-23456789-ABCDEF01", true},  // the same serial in other letter case
      {"ABCDEF01-23456789-ABCDEF02", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replySerial);
    server_.queue("v1/keys",
                  HttpReply::json(200, nlohmann::json{{"serial", c.replySerial},
                                                      {"key1", "00112233445566778899aabbccddeeff"},
                                                      {"key2", "ffeeddccbbaa99887766554433221100"}}
                                           .dump()));
    auto result = await<KeyServerKeys>([&](auto done) { client_.keys(request, done); });
    if (c.accepted) {
      EXPECT_EQ(result.index(), 0u);
    } else {
      Failure failure = failureOf(result);
      // This failure is made by the client from a well-formed 200 reply, so there is no server
      // code and its own message is shown.
      EXPECT_EQ(failure.code, std::nullopt);
      EXPECT_EQ(failure.description(), "The key server's keys don't match this Oskavel.");
    }
  }
}

// "stored" is the one field the reply can't lack. With it alone the three others stay unset;
// without it, {"score":0.4} fails despite the status 200.
TEST_F(KeyServerTest, ActivityEncodesThePayloadAndNeedsStoredInTheReply) {
  ActivityDay day;
  day.day = "2026-12-20";
  day.serials = {"ABCDEF01-23456789-ABCDEF01"};
  day.connectedSeconds = 59;
  day.launches = {{"manual", 1}};
  day.notifications = "off";
  day.networkId = "0123456789abcdef";
  ActivityPayload payload{"install-id", "Oskavel/1.0", "Linux debian 12 x86_64", "Box", {day}};

  // Replies queued under one path are used up in this order, one for each of the three calls
  // below.
  server_.queue("v1/activity", HttpReply::json(200, R"({"stored":3})"));
  server_.queue("v1/activity", HttpReply::json(200, R"({"stored":1,"score":0.4,"remind":true})"));
  server_.queue("v1/activity", HttpReply::json(200, R"({"score":0.4})"));

  auto first = await<ActivityReply>([&](auto done) { client_.activity(payload, done); });
  ASSERT_EQ(first.index(), 0u);
  EXPECT_EQ(std::get<ActivityReply>(first),
            (ActivityReply{3, std::nullopt, std::nullopt, std::nullopt}));
  auto second = await<ActivityReply>([&](auto done) { client_.activity(payload, done); });
  ASSERT_EQ(second.index(), 0u);
  EXPECT_EQ(std::get<ActivityReply>(second).score, 0.4);
  auto third = await<ActivityReply>([&](auto done) { client_.activity(payload, done); });
  EXPECT_EQ(failureOf(third).message, "Unexpected reply from the key server (HTTP 200).");

  EXPECT_TRUE(server_.problems().empty()) << server_.problems().front();
  auto body = nlohmann::json::parse(server_.requests().at(0).body);
  EXPECT_EQ(body.at("install"), "install-id");
  const auto& sent = body.at("days").at(0);
  EXPECT_EQ(sent.at("connectedSeconds"), 59);
  EXPECT_EQ(sent.at("networkId"), "0123456789abcdef");
  // Fields of the day that were never set are left out of the JSON altogether, not sent as null.
  EXPECT_FALSE(sent.contains("atHome"));
  EXPECT_FALSE(sent.contains("homeDays"));
  EXPECT_EQ(sent.at("launches").at("manual"), 1);
}

TEST_F(KeyServerTest, ARedirectKeepsToHttpsOrThisComputer) {
  // A key server on this computer that sends the request on in clear text.
  HttpReply away = HttpReply::json(307, "");
  away.headers = {{"Location", "http://10.99.0.1/v1/challenge"}};
  server_.queue("v1/challenge", away);
  Failure failure = failureOf(challenge());
  EXPECT_EQ(failure.code, std::nullopt);
  EXPECT_EQ(failure.description(),
            "The key server redirected to http://10.99.0.1, an address that isn't secure.");

  // One that stays on this computer is followed, with the request's body.
  LocalKeyServer moved;
  moved.queue("v1/challenge", HttpReply::json(200, challengeBody));
  HttpReply here = HttpReply::json(307, "");
  here.headers = {{"Location", moved.url() + "v1/challenge"}};
  server_.queue("v1/challenge", here);
  EXPECT_EQ(challenge().index(), 0u);
  ASSERT_EQ(moved.requests().size(), 1u);
  EXPECT_EQ(moved.requests()[0].body, server_.requests().back().body);
}

// The request path is appended to the base with exactly one slash between them. Plain relative URL
// resolution would not do: "v1/keys" resolved against ".../api" replaces "api" and gives
// "/v1/keys".
TEST_F(KeyServerTest, ABaseWithAPathKeepsIt) {
  for (const char* base : {"api", "api/"}) {
    SCOPED_TRACE(base);
    // A new server for each base, so the count of one request below holds in both rounds.
    LocalKeyServer other;
    other.queue("v1/keys", HttpReply::error(400, "bad_signature", "no"));
    defaults_.set("keyServerURL", other.url() + base);
    auto result = await<KeyServerKeys>([&](auto done) { client_.keys({}, done); });
    EXPECT_EQ(failureOf(result).code, "bad_signature");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].path, "/api/v1/keys");
  }
}

// A client that kept its first URL would send both requests to server_, giving counts of 2 and 0
// instead of 1 and 1.
TEST_F(KeyServerTest, AChangedPreferenceAppliesToTheNextRequest) {
  LocalKeyServer second;
  server_.queue("v1/challenge", HttpReply::json(200, challengeBody));
  second.queue("v1/challenge", HttpReply::json(200, challengeBody));
  EXPECT_EQ(challenge().index(), 0u);
  defaults_.set("keyServerURL", second.url());
  EXPECT_EQ(challenge().index(), 0u);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(second.requests().size(), 1u);
}

// Stopping the network thread must complete a pending call with a failure, not drop it. await()
// isn't used, as the check is that the completion has run by the end of the block, without further
// waiting.
TEST_F(KeyServerTest, EveryCompletionRunsOnceEvenWhenTheThreadStopsMidRequest) {
  server_.queue("v1/challenge", HttpReply::json(200, challengeBody).after(60s));
  // Declared outside the block because the callback refers to them and may run while client and
  // shortLived are being destroyed.
  std::atomic<int> calls{0};
  std::optional<Failure> failure;
  {
    NetworkThread shortLived;
    KeyServer client(defaults_, macInfo_, shortLived);
    client.challenge("A", [&](KeyServer::Result<KeyChallenge> result) {
      ++calls;
      if (result.index() == 1) {
        failure = std::get<1>(result);
      }
    });
    // Ensures that the request is really under way; otherwise the block could end before it was
    // sent and test a different path.
    ASSERT_TRUE(server_.waitForRequests(1, replyWait));
  }
  EXPECT_EQ(calls.load(), 1);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, std::nullopt);
}

// A stored base that isn't usable is passed over silently in favour of the built-in one. Plain
// http is accepted for loopback hosts alone: all of 127.x.x.x, [::1] and localhost, but not a
// private address such as 10.0.0.2.
TEST(KeyServerBase, OnlyHttpsOrLoopbackHttpBasesAreUsed) {
  struct Case {
    std::optional<std::string> stored;
    bool used;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"", false},
      {"not a url", false},
      {"keys.example.com", false},
      {"http://keys.example.com/", false},
      {"http://10.0.0.2:8080/", false},
      {"ftp://keys.example.com/", false},
      {"https://", false},
      {"https://keys.example.com/api", true},
      {"HTTPS://keys.example.com", true},
      {"http://127.0.0.1:8080/", true},
      {"http://127.1.2.3/", true},
      {"http://[::1]:9000/", true},
      {"http://localhost:9000/", true},
  };
  NetworkThread network;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    MemoryDefaults defaults;
    // An absent entry and an empty one are separate cases, so nothing is set for the former.
    if (c.stored) {
      defaults.set("keyServerURL", *c.stored);
    }
    MacInfo info(defaults);
    const std::string builtIn = "https://built-in.invalid/";
    KeyServer client(defaults, info, network, KeyServer::defaultTimeout, builtIn);
    // An accepted base comes back exactly as stored, with "HTTPS" still in capitals and no slash
    // added.
    EXPECT_EQ(client.baseURL(), c.used ? *c.stored : builtIn);
    KeyServer withoutBuiltIn(defaults, info, network, KeyServer::defaultTimeout, "");
    EXPECT_EQ(withoutBuiltIn.baseURL(), c.used ? *c.stored : "");
    EXPECT_EQ(withoutBuiltIn.isSetUp(), c.used);
  }
  // The build names no key server unless it is configured with one.
  EXPECT_TRUE(KeyServer::builtInURL().empty() || KeyServer::isUsableBase(KeyServer::builtInURL()));
}

}  // namespace
}  // namespace oskavel

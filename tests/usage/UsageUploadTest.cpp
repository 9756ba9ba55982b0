// The statistics upload end to end: the usage service's heartbeat, the key-server
// client on its network thread and a local key server on 127.0.0.1.
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/DataFile.h"
#include "platform/NetworkThread.h"
#include "support/keyserver/LocalKeyServer.h"
#include "support/platform/FixedNetworkState.h"
#include "usage/NetworkFingerprint.h"
#include "usage/UsageFixture.h"

namespace oskavel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Puts the service in front of a real client and a local server. The declaration order matters:
// macInfo and keyServer are built from members above them, and destruction in reverse order takes
// the client away before the network thread and the server.
class UsageUpload : public UsageFixture {
 protected:
  UsageUpload() {
    // The members are already built when this body runs. The system files and the server's URL are
    // therefore found only because macInfo and keyServer look them up on use, not in their
    // constructors.
    std::ofstream(facts.path() / "os-release") << "ID=debian\nVERSION_ID=12\n";
    std::ofstream(facts.path() / "product_name") << "Test Box\n";
    defaults.set("keyServerURL", server.url());
  }

  // A usage service that uploads to the local key server, or through `client`.
  std::unique_ptr<Usage> makeUploading(KeyServer* client = nullptr) {
    log = std::make_shared<UsageLog>(dir.path() / "usage.json", Calendar::withOffset(0));
    Usage::Environment environment;
    environment.now = [this] { return now; };
    environment.systemUptime = [] { return 3600.0; };
    environment.hour = [this](Date) { return hour; };
    environment.notifier = notifier;
    // Chosen at each call, so a test can install the real fingerprint or change the plain string
    // after the service is made. A null realFingerprint means the string is used.
    environment.networkFingerprint = [this] {
      return realFingerprint ? realFingerprint->current() : fingerprint;
    };
    environment.launchRecordDelay = 0ms;
    environment.heartbeat = std::chrono::hours(1);  // the tests tick by hand
    environment.keyServer = client ? client : &keyServer;
    environment.macInfo = &macInfo;
    return std::make_unique<Usage>(log, defaults, dir.path(), environment);
  }

  void at(Date date) { now = date; }

  // Waits, running the main thread's events, until the reply has been handled.
  static bool answered(const Usage& usage) {
    // A tick only starts the upload, and sendingNow drops when the reply is handled on this
    // thread. The wait therefore has to run events; merely sleeping would not end it.
    return spinUntil([&] { return !usage.sendingNow(); }, 20000);
  }

  json body(size_t request) const { return json::parse(server.requests().at(request).body); }

  static std::vector<std::string> dayKeys(const std::vector<UsageDay>& days) {
    std::vector<std::string> keys;
    for (const auto& day : days) {
      keys.push_back(day.day);
    }
    return keys;
  }

  TempDir facts;
  LocalKeyServer server;
  NetworkThread network;
  MacInfo macInfo{defaults, {{facts.path() / "os-release"}, facts.path() / "product_name"}};
  KeyServer keyServer{defaults, macInfo, network};
  std::unique_ptr<NetworkFingerprint> realFingerprint;
};

TEST_F(UsageUpload, SendsThePendingDaysWithTheHeadersAndAcknowledgesThem) {
  auto state = std::make_shared<FixedNetworkState>(
      NetworkFacts{"192.168.1.1", "wlan0", std::vector<std::string>{"192.168.1.1", "10.0.0.53"}});
  realFingerprint = std::make_unique<NetworkFingerprint>(state, dir.path() / NetworkSalt::fileName);
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":2,"score":0.4})"));
  auto usage = makeUploading();
  // The fraction and the lower case matter below: 59.9 s is sent as 59, and the serial in
  // capitals.
  log->addTime(59.9, 30, 0, std::string("abcdef01-23456789-abcdef01"), now - 24h);
  usage->start(source);
  // Waiting here puts the launch into today's record before the upload is built, so the request
  // can be checked for it.
  ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));  // today's launch

  source->next = {10, 4, 0, 3, 2.1, std::string("abcdef01-23456789-abcdef01")};
  advance(10);
  usage->tick();
  EXPECT_TRUE(usage->sendingNow());
  ASSERT_TRUE(answered(*usage));

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.problems().empty()) << server.problems().front();
  const HttpRequest request = server.requests()[0];
  EXPECT_EQ(request.path, "/v1/activity");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("User-Agent"), "Oskavel/" + MacInfo::appVersion());
  EXPECT_EQ(request.header("X-Oskavel-OS"), macInfo.osVersion());
  EXPECT_TRUE(macInfo.osVersion().starts_with("Linux debian 12 ")) << macInfo.osVersion();
  EXPECT_EQ(request.header("X-Oskavel-Model"), "Test Box");
  EXPECT_EQ(request.header("X-Oskavel-Install"), macInfo.installID());

  const json sent = body(0);
  EXPECT_EQ(sent.at("install"), macInfo.installID());
  EXPECT_EQ(sent.at("app"), "Oskavel/" + MacInfo::appVersion());
  EXPECT_EQ(sent.at("os"), macInfo.osVersion());
  EXPECT_EQ(sent.at("model"), "Test Box");
  // The days go out oldest first, so index 0 is yesterday and index 1 is today.
  ASSERT_EQ(sent.at("days").size(), 2u);
  const json& yesterday = sent.at("days").at(0);
  EXPECT_EQ(yesterday.at("day"), "2026-12-20");
  EXPECT_EQ(yesterday.at("connectedSeconds"), 59);
  EXPECT_EQ(yesterday.at("serials"), json::array({"ABCDEF01-23456789-ABCDEF01"}));
  EXPECT_FALSE(yesterday.contains("networkId")) << "no network was seen that day";
  EXPECT_EQ(yesterday.at("networks"), 0);
  const json& today = sent.at("days").at(1);
  EXPECT_EQ(today.at("day"), "2026-12-21");
  EXPECT_EQ(today.at("connectedSeconds"), 10);
  EXPECT_EQ(today.at("sessions"), 1);
  EXPECT_EQ(today.at("launches"), (json{{"manual", 1}}));
  EXPECT_EQ(today.at("networkId"), *usage->network());
  EXPECT_EQ(today.at("networks"), 1);
  EXPECT_FALSE(today.contains("atHome")) << "no home network after one day";
  EXPECT_FALSE(today.contains("homeDays"));
  EXPECT_EQ(today.at("notifications"), "authorized");

  // Neither an address nor the secret that salts the fingerprint leaves the computer.
  const std::string secret = *NetworkSalt(dir.path() / NetworkSalt::fileName).text();
  for (const std::string& part : {request.body, request.target}) {
    EXPECT_EQ(part.find(secret), std::string::npos);
    EXPECT_EQ(part.find("192.168.1.1"), std::string::npos);
    EXPECT_EQ(part.find("10.0.0.53"), std::string::npos);
  }
  for (const auto& [name, value] : request.headers) {
    EXPECT_EQ(value.find(secret), std::string::npos) << name;
  }

  // Acknowledged: yesterday is gone, today stays pending, the score is kept and saved.
  EXPECT_EQ(dayKeys(log->pendingDays(now)), std::vector<std::string>{"2026-12-21"});
  // The server accepted two days, but the mark stops at yesterday: today can still grow and has to
  // be sent again.
  EXPECT_EQ(log->stored().sentThrough, "2026-12-20");
  EXPECT_EQ(log->score(), (UsageLog::Score{0.4, "2026-12-21"}));
  const json file = json::parse(DataFile::read(dir.path() / "usage.json").value_or("{}"));
  EXPECT_EQ(file.value("score", 0.0), 0.4);
  EXPECT_EQ(file.at("days").size(), 1u);
}

TEST_F(UsageUpload, AFailedUploadKeepsTheDaysPendingUntilOneIsAccepted) {
  const struct {
    const char* what;
    HttpReply reply;
  } failures[] = {
      {"a score without stored", HttpReply::json(200, R"({"score":0.4})")},
      {"not JSON", HttpReply::json(200, "stored: 3")},
      {"a server error", HttpReply::error(500, "internal", "down")},
      {"the connection dropped", HttpReply::dropped()},
  };
  auto usage = makeUploading();
  log->addTime(100, 80, 0, std::nullopt, now - 48h);
  log->addTime(100, 80, 0, std::nullopt, now - 24h);
  usage->start(source);
  size_t requests = 0;
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    server.queue("v1/activity", failure.reply);
    // The tries fall at 300, 610, 920 and 1230 s after start, each 310 s after the one before. The
    // extra tick 10 s after each try is the one that must stay quiet.
    advance(300);  // an older day is pending: tried again every 300 s
    usage->tick();
    ASSERT_TRUE(answered(*usage));
    // (Qt sends a request once more when a kept-alive connection drops unanswered.)
    ASSERT_GT(server.requests().size(), requests);
    // Taken afresh from the server, not counted up by one, because a dropped connection may have
    // added a repeated request.
    requests = server.requests().size();
    // No kind of failure may acknowledge a part of the upload: both finished days and today are
    // all still there, with no sent mark and no score.
    EXPECT_EQ(dayKeys(log->pendingDays(now)),
              (std::vector<std::string>{"2026-12-19", "2026-12-20", "2026-12-21"}));
    EXPECT_EQ(log->stored().sentThrough, std::nullopt);
    EXPECT_EQ(log->score(), std::nullopt);
    advance(10);
    usage->tick();
    EXPECT_FALSE(usage->sendingNow()) << "not again before 300 s";
  }

  server.queue("v1/activity", HttpReply::json(200, R"({"stored":3})"));
  advance(300);
  usage->tick();
  ASSERT_TRUE(answered(*usage));
  // The count is exact here, since this reply arrives and nothing is repeated. It also makes the
  // old count the index of the new request.
  ASSERT_EQ(server.requests().size(), requests + 1);
  EXPECT_EQ(body(requests).at("days").size(), 3u);
  EXPECT_EQ(dayKeys(log->pendingDays(now)), std::vector<std::string>{"2026-12-21"});
  EXPECT_EQ(log->score(), std::nullopt) << "a reply without a score brings none";
}

TEST_F(UsageUpload, WithoutAKeyServerTheDaysStayPendingAndNothingIsSent) {
  // The fixture's constructor stored the local server's URL. With it in place, this client would
  // find a server.
  defaults.remove("keyServerURL");
  KeyServer none(defaults, macInfo, network, KeyServer::defaultTimeout, "");
  auto usage = makeUploading(&none);
  log->addTime(100, 80, 0, std::nullopt, now - 24h);
  usage->start(source);
  ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));
  // An hour between ticks is longer than either wait between tries, 300 s with an older day
  // pending or an hour with only today, so lack of a due try is not what keeps the service quiet.
  for (int i = 0; i < 3; ++i) {
    advance(3600);
    usage->tick();
    EXPECT_FALSE(usage->sendingNow());
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.requests().empty());
  // Yesterday's usage and today's launch: the days are kept, not dropped, while there is nowhere
  // to send them.
  EXPECT_EQ(log->pendingDays(now).size(), 2u);
  EXPECT_EQ(log->stored().sentThrough, std::nullopt);
}

TEST_F(UsageUpload, NothingPendingSendsNothingAndTheNextTryIsAnHourFromThen) {
  fingerprint.reset();  // no network sighting makes a record either
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":1})"));
  auto usage = makeUploading();
  usage->start(source);
  advance(10);
  // The launch record has no delay here, yet it still needs a turn of the event loop. None has run
  // since start, so the log is empty at this tick.
  usage->tick();  // before the launch record: nothing at all to send
  EXPECT_FALSE(usage->sendingNow());
  ASSERT_TRUE(spinUntil([&] { return !usage->pendingEntry(); }));
  ASSERT_EQ(log->pendingDays(now).size(), 1u) << "the launch makes today's record";

  // The clock is now 3600 s after start but 3590 s after the empty try at 10 s. Counting from
  // start would send here; counting from that try sends 10 s later.
  advance(3590);
  usage->tick();
  EXPECT_FALSE(usage->sendingNow()) << "only today pending: hourly, from the empty try";
  advance(10);
  usage->tick();
  EXPECT_TRUE(usage->sendingNow());
  ASSERT_TRUE(answered(*usage));
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UsageUpload, AReplyAfterMidnightKeepsWhatWasRecordedAfterTheUploadLeft) {
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":1})"));
  auto usage = makeUploading();
  at(noon() + 12h - 20s);  // 23:59:40
  usage->start(source);
  source->next.live = 10;
  advance(10);
  usage->tick();  // 23:59:50: the upload leaves with today's 10 s
  ASSERT_TRUE(usage->sendingNow());
  // Once the request has reached the server, its body is fixed at 10 s. Time logged from here on
  // cannot slip into the first upload.
  ASSERT_TRUE(server.waitForRequests(1, 20s));

  // Usage of the last seconds of the day, then the reply handled after midnight.
  log->addTime(8, 0, 0, std::nullopt, now + 8s);
  // The clock moves to 00:00:05 on the next day before any event runs, so the reply to an upload
  // made on the 21st is handled on the 22nd. Judged by the date at that moment, the 21st would
  // look finished and be dropped with 8 s unsent.
  at(noon() + 12h + 5s);
  ASSERT_TRUE(answered(*usage));
  auto pending = log->pendingDays(now);
  ASSERT_EQ(dayKeys(pending).front(), "2026-12-21");
  // The 10 s that were sent plus the 8 s logged while the upload was under way.
  EXPECT_EQ(pending.front().connectedSeconds, 18);

  // The finished day goes again, complete, at the next catch-up, and only then leaves.
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":1})"));
  // An older day is pending now, so the 300 s wait applies, not the hourly one. The last try was
  // at 23:59:50 and this tick is at 00:05:05, 315 s later.
  advance(300);
  usage->tick();
  ASSERT_TRUE(answered(*usage));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(body(1).at("days").at(0).at("day"), "2026-12-21");
  EXPECT_EQ(body(1).at("days").at(0).at("connectedSeconds"), 18);
  // This time the upload held all 18 s of a day already over, so the reply clears it and leaves
  // the new day.
  EXPECT_EQ(dayKeys(log->pendingDays(now)), std::vector<std::string>{"2026-12-22"});
}

TEST_F(UsageUpload, TheServersScoreDecidesTheNextReminder) {
  const struct {
    const char* reply;
    size_t shown;
  } cases[] = {
      {R"({"stored":1,"score":0.6})", 0},
      {R"({"stored":1,"score":0.4})", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // Both cases share the fixture. The stored log and the shown reminders are cleared so that the
    // first score and its outcome do not carry over.
    std::filesystem::remove_all(dir.path());
    at(noon());
    notifier->shown.clear();
    hour = 9;  // the first decision falls outside the reminder hours
    server.queue("v1/activity", HttpReply::json(200, c.reply));
    auto usage = makeUploading();
    for (int daysAgo : {5, 4}) {  // two earlier days at this chair network, none yesterday
      // These are the 16th and 17th, with usage and a sighting of net-home on both. They give the
      // service a history in which yesterday is missing, so that the score is what separates the
      // two cases.
      log->addTime(300, 120, 0, std::nullopt, noon() - 24h * daysAgo);
      log->seeNetwork("net-home", 10, true, noon() - 24h * daysAgo);
    }
    usage->start(source);
    advance(10);
    usage->tick();
    ASSERT_TRUE(answered(*usage));
    // Without this check, the case that expects no reminder could pass merely because no score had
    // arrived.
    ASSERT_TRUE(log->score());

    hour = 12;
    // Brings the next reminder decision, now at an hour that allows one and with the score known:
    // 0.6 shows nothing, 0.4 shows one reminder.
    advance(900);
    usage->tick();
    EXPECT_EQ(notifier->shown.size(), c.shown);
  }
}

TEST_F(UsageUpload, TheReplyTouchesTheServiceOnlyOnTheMainThread) {
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":1})"));
  auto usage = makeUploading();
  log->addTime(100, 80, 0, std::nullopt, now - 24h);
  usage->start(source);
  advance(10);
  usage->tick();
  // answered would not do here: it runs the main thread's events and would handle the reply before
  // the test could look at the state in between.
  ASSERT_TRUE(server.waitForRequests(1, 20s));
  network.stop();  // the completion has run on the network thread by now
  EXPECT_TRUE(usage->sendingNow()) << "nothing changed before the main thread's turn";
  // Delivers what the completion posted to this thread. Only then does the service take note of
  // the reply.
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(usage->sendingNow());
}

TEST_F(UsageUpload, AReplyForAServiceThatIsGoneIsDropped) {
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":1,"score":0.9})"));
  auto usage = makeUploading();
  log->addTime(100, 80, 0, std::nullopt, now - 24h);
  usage->start(source);
  advance(10);
  usage->tick();
  ASSERT_TRUE(usage->sendingNow());
  ASSERT_TRUE(server.waitForRequests(1, 20s));
  // The service goes while its request is under way. The log belongs to the fixture too and lives
  // on, so the checks below can show that the late reply changed nothing in it.
  usage.reset();
  // Stopping the network thread runs the completion (the reply, or its abort); what
  // it hands to the main thread then finds no service.
  network.stop();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(log->pendingDays(now).size(), 2u);
  EXPECT_EQ(log->score(), std::nullopt);
}

TEST_F(UsageUpload, WithRemindersOffEveryDaySaysOffWhateverThePermission) {
  server.queue("v1/activity", HttpReply::json(200, R"({"stored":2})"));
  auto usage = makeUploading();
  usage->setRemindersOn(false);
  log->addTime(100, 80, 0, std::nullopt, now - 24h);
  usage->start(source);
  // The permission itself is still granted, so the "off" in the upload can come only from the
  // switch.
  ASSERT_EQ(usage->notificationStatus(), "authorized");
  advance(10);
  usage->tick();
  ASSERT_TRUE(answered(*usage));
  const json days = body(0).at("days");
  ASSERT_EQ(days.size(), 2u);
  // Yesterday was logged by the test directly and today by the running service; both must carry
  // the switch's state.
  for (const auto& day : days) {
    EXPECT_EQ(day.at("notifications"), "off");
  }
}

}  // namespace
}  // namespace oskavel::test

/*
 * Exercises a live SyncServer from outside: test clients pair, say hello, sync and unpair over
 * WebSocket connections, and the tests compare the replies with the server's own accessors and
 * with the pairing file at store. The fixture supplies the shared state, among it clockOffset for
 * the server's clock, port for new connections, hub for activity data and changes for counted
 * notifications. Pairing has a fixed order: openPairing first, then the code is read from
 * pairingCode, then a client sends it. The server answers asynchronously, so a received reply or
 * spinUntil marks the point from which an effect can be checked.
 */
#include "activity/SyncServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "activity/SessionLog.h"
#include "activity/SyncServerFixture.h"
#include "platform/DataFile.h"
#include "support/activity/SyncTestClient.h"
#include "support/common/LateThreadEnd.h"
#include "support/common/TempDir.h"
#include "support/net/RawWebSocketPeer.h"
#include "support/platform/RecordingAdvertiser.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

TEST_F(SyncServerTest, PairingWithTheRightCodeStoresOnlyTheTokensHash) {
  startServer();
  auto phone = connect();
  server->openPairing();
  auto code = server->pairingCode().value().code;
  EXPECT_EQ(code.size(), 6u);
  auto reply = phone->ask(pairWith(code));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->type, "paired");
  ASSERT_TRUE(reply->token);
  // The hash is 64 characters long too, so the length can't tell token from hash; the two searches
  // of the file below do that.
  EXPECT_EQ(reply->token->size(), 64u);
  EXPECT_EQ(reply->mac, "desk");
  EXPECT_EQ(reply->install, "install-1");
  // A successful pairing uses the code up at once, without waiting for it to expire.
  EXPECT_FALSE(server->pairingCode());

  auto devices = server->devices();
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].name, "Anna's phone");
  EXPECT_EQ(devices[0].tokenHash, SyncServer::hash(*reply->token));
  const std::string file = DataFile::read(store).value();
  EXPECT_NE(file.find(SyncServer::hash(*reply->token)), std::string::npos);
  EXPECT_EQ(file.find(*reply->token), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat(store.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(server->connectedDeviceIDs(), std::set<std::string>{"phone-1"});

  // One code pairs one phone.
  auto second = connect();
  // A used code gets the same answer as one sent when pairing was never opened.
  EXPECT_EQ(second->ask(pairWith(code, "phone-2"))->error, notOpen);
}

// A phone's name is shown in the Activity window: nothing it sends may hide it, make it
// endless or turn the text around it.
TEST_F(SyncServerTest, DeviceNamesAreCleanedAndCapped) {
  // The cap counts characters, not bytes: 63 letters plus two accented ones keep the first
  // accented one, 64 characters in 65 bytes. Control characters and direction marks are removed
  // and the ends trimmed; a name with nothing left, or none sent, becomes the default. The leading
  // NUL is built with std::string(1, '\0') because a plain literal would end there.
  const struct {
    std::optional<std::string> sent;
    std::string stored;
  } cases[] = {
      {std::string(1, '\0') + std::string(60000, 'x'), std::string(64, 'x')},
      {std::string("\x01\t\n\x7f\xc2\x85", 6), "iPhone"},
      {"  Anna\u202E's\u2066 phone ", "Anna's phone"},
      {"T\u00e9l\u00e9phone \U0001F4F1", "T\u00e9l\u00e9phone \U0001F4F1"},
      {std::string(63, 'a') + "\u00e9\u00e9", std::string(63, 'a') + "\u00e9"},
      {"", "iPhone"},
      {std::nullopt, "iPhone"},
  };
  startServer();
  auto phone = connect();
  for (const auto& c : cases) {
    // Each pairing consumes its code, so every case needs a new one. The same phone pairs every
    // time, and at(0) shows the new name only because pairing again replaces the stored entry.
    server->openPairing();
    auto pair = pairWith(server->pairingCode().value().code);
    pair.device = c.sent;
    ASSERT_EQ(phone->ask(pair)->type, "paired");
    EXPECT_EQ(server->devices().at(0).name, c.stored) << c.sent.value_or("(none)").substr(0, 40);
  }
}

TEST_F(SyncServerTest, TheFifthWrongCodeClosesPairing) {
  startServer();
  auto phone = connect();
  server->openPairing();
  const auto code = server->pairingCode().value().code;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(phone->ask(pairWith(wrong(code)))->error, "That code doesn't match.");
  }
  EXPECT_EQ(phone->ask(pairWith(code))->type, "paired") << "four misses still pair";

  server->openPairing();
  const auto again = server->pairingCode().value().code;
  // The count starts again with the new code. Had the four earlier misses carried over, the first
  // one here would be the fifth and the second would already be told that pairing is closed.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(phone->ask(pairWith(wrong(again)))->error, "That code doesn't match.");
  }
  // The fifth miss still gets the ordinary mismatch answer; that pairing has closed shows only
  // here and in the refusal of the right code below.
  EXPECT_FALSE(server->pairingCode());
  EXPECT_EQ(phone->ask(pairWith(again))->error, notOpen);
}

TEST_F(SyncServerTest, ACodeExpiresAfterFiveMinutes) {
  startServer();
  auto phone = connect();
  EXPECT_EQ(phone->ask(pairWith("123456"))->error, notOpen) << "never opened";
  server->openPairing();
  const auto code = server->pairingCode().value().code;
  // The five minutes exclude their end: at 299 seconds the code is still offered, at exactly 300
  // it is gone.
  clockOffset = 299;
  EXPECT_TRUE(server->pairingCode());
  clockOffset = 300;
  EXPECT_FALSE(server->pairingCode());
  EXPECT_EQ(phone->ask(pairWith(code))->error, notOpen);
}

TEST_F(SyncServerTest, MalformedMessagesGetTheirErrorsAndTheConnectionStays) {
  startServer();
  auto phone = connect();
  // A field of the wrong type, such as since as a string, spoils the whole message. Pairing isn't
  // open here, so "missing code" also shows that absent fields are noticed before that is looked
  // at, and a missing deviceID gets the same words as a missing code. A guessed token is answered
  // just like no token.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "bad message"},
      {"not json", "bad message"},
      {R"({"type":"sync","since":"12"})", "bad message"},
      {R"({"type":"ping"})", "unknown message ping"},
      {R"({"type":"pair","code":"123456"})", "missing code"},
      {R"({"type":"pair","deviceID":"x"})", "missing code"},
      {R"({"type":"sync"})", "not paired"},
      {R"({"type":"sync","deviceID":"phone-1","token":"guess"})", "not paired"},
  };
  for (const auto& c : cases) {
    phone->sendText(c.text);
    auto reply = phone->next();
    // Stops the test on a missing reply, since the checks below dereference it.
    ASSERT_TRUE(reply) << c.text;
    EXPECT_EQ(reply->type, "error") << c.text;
    EXPECT_EQ(reply->error, c.error) << c.text;
  }
  // An empty message and an unauthenticated "unpair" get no answer: the next reply is
  // the one to the hello sent after them.
  phone->sendText("");
  phone->send(message("unpair"));
  auto hello = phone->ask(message("hello"));
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->type, "hello");
  EXPECT_TRUE(phone->isConnected());
}

TEST_F(SyncServerTest, HelloAuthenticatesWithTheTokenAndReportsTheHub) {
  startServer();
  auto phone = connect();
  const std::string token = pair(*phone);

  // A second connection is needed because the first one is already authenticated by pairing, which
  // would hide whether the token was looked at.
  auto other = connect();
  SyncMessage wrongToken("hello");
  wrongToken.deviceID = "phone-1";
  wrongToken.token = std::string(64, '0');
  auto refused = other->ask(wrongToken);
  ASSERT_TRUE(refused);
  // Wrong credentials in a hello are no error: the reply says paired false and the connection can
  // try again, as it does below with the real token.
  EXPECT_EQ(refused->paired, false);

  SyncMessage hello("hello");
  hello.deviceID = "phone-1";
  hello.token = token;
  // Set before the hello is sent, so the false in the reply must come from the hub's state at that
  // moment.
  hub.active = false;
  auto accepted = other->ask(hello);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->paired, true);
  EXPECT_EQ(accepted->mac, "desk");
  EXPECT_EQ(accepted->install, "install-1");
  EXPECT_EQ(accepted->version, 1);
  EXPECT_EQ(accepted->estimator, "leg-travel/3");
  EXPECT_EQ(accepted->active, false);
  // The token is handed out once, in the pairing reply, and not repeated to a phone that already
  // holds it.
  EXPECT_FALSE(accepted->token);

  // The pairing connection stays authenticated without credentials.
  EXPECT_EQ(phone->ask(message("hello"))->paired, true);
}

TEST_F(SyncServerTest, SyncPagesThroughChangedSessionsAndSavesLastSyncAtTheEnd) {
  for (int i = 0; i < 250; ++i) {
    // Starts are 600 seconds apart and each session lasts 60, so none overlap. Inserting them one
    // by one gives each its own sequence number, which is why the last page below ends at 250.
    log.insert(ChairSession{std::to_string(i),
                            "AB",
                            Date{1e9 + i * 600.0},
                            Date{1e9 + i * 600.0 + 60},
                            {ChairMinute(1)},
                            "e",
                            0});
  }
  startServer();
  auto phone = connect();
  const std::string token = pair(*phone);
  auto fresh = connect();  // authenticates through the sync message itself

  // The cursor between pages: each reply's seq goes back as the next request's since. The first
  // request leaves since out, which asks for everything from the beginning.
  int64_t since = 0;
  std::vector<size_t> sizes;
  std::vector<bool> more;
  for (int page = 0; page < 3; ++page) {
    SyncMessage sync("sync");
    sync.deviceID = "phone-1";
    sync.token = token;
    if (page > 0) {
      sync.since = since;
    }
    sync.stride = 0.8;
    auto reply = fresh->ask(sync);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->type, "sessions");
    sizes.push_back(reply->sessions.value().size());
    more.push_back(reply->more.value());
    since = reply->seq.value();
    // With 250 sessions in pages of 100, pages 0 and 1 announce more. Until the last page is
    // answered the file must not claim a finished sync.
    if (page < 2) {
      EXPECT_EQ(DataFile::read(store).value().find("lastSync"), std::string::npos);
    }
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{100, 100, 50}));
  EXPECT_EQ(more, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(since, 250);
  EXPECT_NE(DataFile::read(store).value().find("lastSync"), std::string::npos);
  EXPECT_TRUE(server->devices().at(0).lastSync);
  // The hub is also used from the sync thread, so its record is read under its mutex. Three
  // entries mean that the stride of every page request was passed on.
  std::lock_guard lock(hub.mutex);
  EXPECT_EQ(hub.strides, (std::vector<double>{0.8, 0.8, 0.8}));
}

// A phone syncing in a loop: its stamps are written together, not once a reply, and
// the last of them is not lost when the server stops.
TEST_F(SyncServerTest, LastSyncStampsOfAPhoneSyncingInALoopAreWrittenTogether) {
  // The two intervals take different paths to the file. A minute is longer than the loop should
  // take, so the last stamp has to be written by the server's shutdown; 100 ms lets the running
  // server write it by itself.
  for (const int interval : {60000, 100}) {
    SCOPED_TRACE(interval);
    // The second round must start without the first one's phone and stamp, or the old 1.7e9 + 19
    // in the file would satisfy the wait below at once.
    std::filesystem::remove(store);
    clockOffset = 0;
    startServer(true, [&](SyncServer::Options& o) { o.stampSaveIntervalMs = interval; });
    auto phone = connect();
    pair(*phone);
    auto lastSyncInFile = [&]() -> std::optional<double> {
      auto devices = SyncWire::decode<std::vector<PairedDevice>>(DataFile::read(store).value());
      if (!devices || devices->empty() || !devices->front().lastSync) {
        return std::nullopt;
      }
      return devices->front().lastSync->secondsSince1970;
    };
    // The clock moves one second per sync, so the stamps run from 1.7e9 to 1.7e9 + 19 and the
    // value in the file tells which reply wrote it.
    for (int i = 0; i < 20; ++i) {
      clockOffset = i;
      ASSERT_EQ(phone->ask(message("sync"))->type, "sessions");
    }
    if (interval > 1000) {
      EXPECT_EQ(lastSyncInFile(), 1.7e9) << "only the first reply's stamp was written yet";
      // Destroying the server writes the stamp still held back. The reset at the end of the round
      // then finds nothing to destroy.
      server.reset();
    }
    EXPECT_TRUE(spinUntil([&] { return lastSyncInFile() == 1.7e9 + 19; }))
        << "the last stamp reaches the file";
    server.reset();
  }
}

TEST_F(SyncServerTest, NoticesReachOnlyAuthenticatedConnections) {
  startServer();
  auto paired = connect();
  pair(*paired);
  auto stranger = connect();
  // Both notices go out before the stranger says hello. Messages on a connection keep their order,
  // so a notice sent to it by mistake would be read in place of the hello's reply.
  server->announce(7);
  server->announceState(true);
  auto changed = paired->next();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->type, "changed");
  EXPECT_EQ(changed->seq, 7);
  auto state = paired->next();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->type, "state");
  EXPECT_EQ(state->active, true);
  EXPECT_EQ(stranger->ask(message("hello"))->type, "hello") << "no notice came first";
}

TEST_F(SyncServerTest, UnpairReachesEveryConnectionOfThatPhone) {
  startServer();
  auto first = connect();
  const std::string token = pair(*first);
  auto second = connect();
  SyncMessage hello("hello");
  hello.deviceID = "phone-1";
  hello.token = token;
  EXPECT_EQ(second->ask(hello)->paired, true);

  // Sent without credentials: the connection is known from its pairing. The same "unpair" message
  // comes back on it and on the phone's other connection.
  first->send(message("unpair"));
  EXPECT_EQ(first->next()->type, "unpair");
  EXPECT_EQ(second->next()->type, "unpair");
  EXPECT_TRUE(server->devices().empty());
  EXPECT_TRUE(server->connectedDeviceIDs().empty());
  // Unpairing leaves the connection open but no longer authenticated, so it can still ask and be
  // refused.
  EXPECT_EQ(second->ask(hello)->paired, false) << "the old token is gone";
}

TEST_F(SyncServerTest, ForgettingAPhoneOnTheComputerUnpairsIt) {
  startServer();
  auto phone = connect();
  pair(*phone);
  server->forget("phone-1");
  EXPECT_EQ(phone->next()->type, "unpair");
  EXPECT_TRUE(server->connectedDeviceIDs().empty());
  // Forgetting the last phone saves an empty list instead of leaving the old entry in the file,
  // from which a later start would read it again.
  EXPECT_EQ(DataFile::read(store).value(), "[]");
}

TEST_F(SyncServerTest, ADroppedConnectionReportsAChangeOnlyWhenAuthenticated) {
  startServer();
  auto stranger = connect();
  auto phone = connect();
  pair(*phone);
  // Pairing reports a change of its own. The events are run before and after the wait so that it
  // is counted in before and not mistaken for the drop's.
  processPendingEvents();
  ASSERT_TRUE(spinUntil([&] { return server->connectedDeviceIDs().size() == 1; }));
  processPendingEvents();
  int before = changes;
  stranger.reset();
  phone->ask(message("hello"));  // the drop has been handled once this returns
  server->connectedDeviceIDs();
  // Runs whatever is queued for this thread, so that a change reported by mistake would be counted
  // before the comparison.
  processPendingEvents();
  EXPECT_EQ(changes, before);
  phone.reset();
  ASSERT_TRUE(spinUntil([&] { return server->connectedDeviceIDs().empty(); }));
  EXPECT_TRUE(spinUntil([&] { return changes == before + 1; }));
  // The wait above ends at the first change; running the remaining events shows that no second one
  // follows.
  processPendingEvents();
  EXPECT_EQ(changes, before + 1);
}

TEST_F(SyncServerTest, ListeningMeansAdvertisedAndFailuresAreReported) {
  // With false the advertiser's success is not reported, so the test plays each state itself. The
  // port is already open then, but isListening stays false until the service is established.
  startServer(false);
  auto calls = advertiser->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "desk");
  EXPECT_EQ(calls[0].type, "_oskavel._tcp");
  EXPECT_EQ(calls[0].port, port);
  EXPECT_FALSE(server->isListening());

  advertiser->report(ServiceAdvertiser::State::failed, "Daemon not running");
  ASSERT_TRUE(spinUntil([&] { return !consoleLines().empty(); }));
  EXPECT_EQ(consoleLines().front(), "Oskavel sync could not start: Daemon not running");
  EXPECT_FALSE(server->isListening());
  auto phone = connect();  // still reachable by address
  EXPECT_EQ(phone->ask(message("hello"))->type, "hello");

  advertiser->report(ServiceAdvertiser::State::established);
  ASSERT_TRUE(spinUntil([&] { return server->isListening(); }));
  advertiser->report(ServiceAdvertiser::State::failed, "Local name collision");
  ASSERT_TRUE(spinUntil([&] { return consoleLines().size() == 2; }));
  // The wording depends on what came before: a failure before the service was ever established
  // "could not start", one after it "failed".
  EXPECT_EQ(consoleLines()[1], "Oskavel sync failed: Local name collision");
  EXPECT_FALSE(server->isListening());
  // Started over after the pause: advertised again.
  ASSERT_TRUE(spinUntil([&] { return advertiser->calls().size() == 2; }));
  advertiser->report(ServiceAdvertiser::State::established);
  EXPECT_TRUE(spinUntil([&] { return server->isListening(); }));

  server->stop();
  EXPECT_TRUE(spinUntil([&] { return !server->isListening(); }));
  EXPECT_TRUE(phone->waitClosed());
}

// Listening starts over after a failure on a new TCP server; every connection it
// admitted stays: paired or not, and one still in its handshake. Only a stop closes
// them, an open one with a going-away close so the phone knows to come back later.
TEST_F(SyncServerTest, ARestartOfListeningKeepsEveryConnectionAndAStopClosesThem) {
  // Ten minutes for a handshake, so that the server's timeout can't close the two half-open peers
  // while the test is running.
  startServer(true, [](SyncServer::Options& o) { o.limits.handshakeTimeoutMs = 600000; });
  auto phone = connect();
  pair(*phone);
  auto stranger = connect();
  ASSERT_EQ(stranger->ask(message("hello"))->type, "hello");
  RawWebSocketPeer arriving(port);
  ASSERT_TRUE(arriving.startHandshake());
  RawWebSocketPeer stalled(port);
  ASSERT_TRUE(stalled.startHandshake());

  advertiser->report(ServiceAdvertiser::State::failed, "Local name collision");
  ASSERT_TRUE(spinUntil([&] { return advertiser->calls().size() == 2; }));  // listening anew
  ASSERT_TRUE(spinUntil([&] { return server->isListening(); }));

  // Turns a missing reply into a readable mismatch instead of dereferencing an empty optional.
  auto typeOf = [](const std::optional<SyncMessage>& reply) {
    return reply ? reply->type : std::string("no answer");
  };
  ASSERT_EQ(typeOf(phone->ask(message("sync"))), "sessions");
  EXPECT_EQ(typeOf(stranger->ask(message("hello"))), "hello");
  ASSERT_TRUE(arriving.finishHandshake());
  ASSERT_TRUE(arriving.sendText(R"({"type":"hello"})"));
  EXPECT_NE(arriving.nextText(30000).value_or("").find(R"("type":"hello")"), std::string::npos);
  EXPECT_EQ(server->connectedDeviceIDs(), std::set<std::string>{"phone-1"});
  // The new TCP server may have another port, and connect() uses the fixture's port. Without this
  // the newcomer could knock at the old one.
  port = server->port();
  auto newcomer = connect();
  EXPECT_EQ(typeOf(newcomer->ask(message("hello"))), "hello");

  server->stop();
  for (SyncTestClient* client : {phone.get(), stranger.get(), newcomer.get()}) {
    EXPECT_TRUE(client->waitClosed());
    EXPECT_EQ(client->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
  }
  EXPECT_TRUE(arriving.waitClosed(30000));
  EXPECT_TRUE(stalled.waitClosed(30000)) << "a stop does not wait for the handshake's end";
  EXPECT_TRUE(server->connectedDeviceIDs().empty());
}

TEST_F(SyncServerTest, AnUnreadablePairingFileIsKeptAsideBeforeTheFirstSave) {
  { std::ofstream(store) << R"([{"id":"x","name":"n"}])"; }
  // The file is valid JSON, but its entry lacks the token's hash. Loading yields no devices and
  // leaves the file as it is; only the save caused by pairing moves it aside.
  startServer();
  EXPECT_TRUE(server->devices().empty());
  EXPECT_EQ(DataFile::read(store).value(), R"([{"id":"x","name":"n"}])");
  auto phone = connect();
  pair(*phone);
  int aside = 0;
  // The name goes on after the prefix, so only the prefix is compared. Each match adds one, and
  // exactly one copy is expected.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    aside += entry.path().filename().string().starts_with("paired.json.unreadable-");
  }
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(server->devices().size(), 1u);
}

TEST_F(SyncServerTest, PairedPhonesPersistAcrossLaunches) {
  startServer();
  auto phone = connect();
  const std::string token = pair(*phone);
  // The client and the whole server go before the second start, so the token can only be
  // recognised from what was saved in the file.
  phone.reset();
  server.reset();
  startServer();
  auto again = connect();
  SyncMessage hello("hello");
  hello.deviceID = "phone-1";
  hello.token = token;
  EXPECT_EQ(again->ask(hello)->paired, true);
}

// The sync thread draws codes and tokens from OpenSSL, which keeps state for it. Once the
// server is gone the thread may still be ending while the process exits: the exit must
// leave that state to it.
TEST_F(SyncServerTest, ItsThreadMayEndDuringTheExit) {
  // The threadsafe style runs the test binary anew for the child process instead of just forking,
  // which matters with threads already running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LateThreadEnd end;
        startServer(true, [&](SyncServer::Options& o) {
          // The server calls this for its name, which lets hold() run inside the server's own
          // work.
          o.macName = [&] {
            end.hold();
            return std::string("desk");
          };
        });
        auto phone = connect();
        pair(*phone);
        phone.reset();
        server.reset();
        std::filesystem::remove_all(dir.path());  // the exit skips the fixture's end
        end.exitProcess();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SyncServerHashTest, HashAndEqual) {
  // The published SHA-256 test value for "abc", in lowercase hex. A change of algorithm or letter
  // case would make every stored hash useless, as tokens are compared through it.
  EXPECT_EQ(SyncServer::hash("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(SyncServer::equal("123456", "123456"));
  EXPECT_FALSE(SyncServer::equal("123456", "123457"));
  // A prefix is not equal: the lengths count as well as the characters.
  EXPECT_FALSE(SyncServer::equal("12345", "123456"));
  EXPECT_TRUE(SyncServer::equal("", ""));
}

}  // namespace
}  // namespace oskavel

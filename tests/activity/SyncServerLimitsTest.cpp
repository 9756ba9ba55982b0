#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <cerrno>

#include "activity/SyncServerFixture.h"
#include "support/net/RawWebSocketPeer.h"

// What a peer of the local network can do to the sync server without a pairing: hold
// connections open, go quiet, flood it with requests and never read the answers.
namespace oskavel {
namespace {

// A TCP connection that never sends a byte.
std::unique_ptr<QTcpSocket> silentConnection(uint16_t port) {
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QHostAddress::LocalHost, port);
  EXPECT_TRUE(socket->waitForConnected(30000));
  return socket;
}

bool allClosed(const std::vector<std::unique_ptr<QTcpSocket>>& sockets) {
  return std::all_of(sockets.begin(), sockets.end(),
                     [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; });
}

TEST_F(SyncServerTest, ConnectionsThatNeverFinishTheHandshakeAreClosed) {
  startServer(true, [](SyncServer::Options& o) { o.limits.handshakeTimeoutMs = 200; });
  std::vector<std::unique_ptr<QTcpSocket>> silent;
  for (int i = 0; i < 8; ++i) {
    silent.push_back(silentConnection(port));
  }
  EXPECT_TRUE(spinUntil([&] { return allClosed(silent); }));
}

TEST_F(SyncServerTest, SilentStrangersCannotKeepAPairedPhoneOut) {
  startServer();  // the handshake allowance is the real one: the strangers stay meanwhile
  auto phone = connect();
  const std::string token = pair(*phone);
  phone.reset();

  std::vector<std::unique_ptr<QTcpSocket>> silent;
  for (int i = 0; i < 8; ++i) {
    silent.push_back(silentConnection(port));
  }
  auto again = connect();
  SyncMessage hello("hello");
  hello.deviceID = "phone-1";
  hello.token = token;
  auto reply = again->ask(hello);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->paired, true);
  EXPECT_EQ(again->ask(message("sync"))->type, "sessions");
}

TEST_F(SyncServerTest, AConnectionThatHasNotAuthenticatedMustKeepTalking) {
  startServer(true, [](SyncServer::Options& o) { o.limits.unauthenticatedIdleMs = 1500; });
  auto phone = connect();
  pair(*phone);
  auto stranger = connect();
  EXPECT_EQ(stranger->ask(message("hello"))->type, "hello");

  EXPECT_TRUE(stranger->waitClosed());
  EXPECT_TRUE(phone->isConnected()) << "a paired phone may stay quiet";
  EXPECT_EQ(phone->ask(message("sync"))->type, "sessions");
}

TEST_F(SyncServerTest, APeerThatDoesNotReadIsDropped) {
  startServer(true, [](SyncServer::Options& o) { o.limits.maxUnsentBytes = 64 * 1024; });
  RawWebSocketPeer peer(port);
  ASSERT_TRUE(peer.handshake());
  // Without the cap, this grows the server's queue for as long as the peer keeps asking.
  QElapsedTimer timer;
  timer.start();
  bool dropped = false;
  while (!dropped && timer.elapsed() < 10000) {
    dropped = !peer.sendText(R"({"type":"hello"})");
  }
  EXPECT_TRUE(dropped);
}

// Qt answers pings by itself: what piles up unread for a peer counts whatever wrote it,
// so a paired phone that pings without reading the answers is dropped too.
TEST_F(SyncServerTest, APeerThatPingsAndNeverReadsIsDropped) {
  startServer(true, [](SyncServer::Options& o) { o.limits.maxUnsentBytes = 64 * 1024; });
  auto phone = connect();
  const std::string token = pair(*phone);
  RawWebSocketPeer peer(port);
  ASSERT_TRUE(peer.handshake());
  ASSERT_TRUE(peer.sendText(R"({"type":"hello","deviceID":"phone-1","token":")" + token + "\"}"));
  const auto hello = peer.nextText();
  ASSERT_TRUE(hello);
  ASSERT_EQ(SyncMessage::decode(*hello)->paired, true);
  QElapsedTimer timer;
  timer.start();
  bool dropped = false;
  const std::string payload(125, 'p');
  while (!dropped && timer.elapsed() < 20000) {
    dropped = !peer.sendPing(payload);
  }
  EXPECT_TRUE(dropped) << "the pongs it never reads stop at the limit";
  EXPECT_EQ(phone->ask(message("sync"))->type, "sessions") << "the server serves on";
}

// Before it authenticates, a connection may cause only a few control frames: a peer
// that reads every pong but pings without end is dropped, a paired phone is not.
TEST_F(SyncServerTest, AStrangerMayPingOnlyALittle) {
  startServer();
  auto phone = connect();
  pair(*phone);
  auto stranger = connect();
  EXPECT_TRUE(stranger->pingAndWait(20, 100)) << "a phone's keep-alive is answered";
  EXPECT_FALSE(stranger->pingAndWait(1000, 100));
  EXPECT_TRUE(stranger->waitClosed());
  EXPECT_TRUE(phone->pingAndWait(1000, 100)) << "a paired phone pings as it likes";
  EXPECT_EQ(phone->ask(message("sync"))->type, "sessions");
}

// A flood of newcomers from one address replaces only that address's connections: a
// phone in the middle of its handshake from another address gets in.
TEST_F(SyncServerTest, APhoneMidHandshakeSurvivesAFloodFromAnotherAddress) {
  startServer();
  std::string token;
  {
    auto first = connect();
    token = pair(*first);
  }
  RawWebSocketPeer phone(port, "127.0.0.2");
  ASSERT_TRUE(phone.startHandshake());
  std::vector<std::unique_ptr<SyncTestClient>> flood;
  for (int i = 0; i < 40; ++i) {
    flood.push_back(connect());
    flood.back()->ask(message("hello"));  // answered once admitted, or never
    if (flood.size() > 8) {
      flood.erase(flood.begin());
    }
  }
  ASSERT_TRUE(phone.finishHandshake()) << "the handshake was not cut off";
  ASSERT_TRUE(phone.sendText(R"({"type":"hello","deviceID":"phone-1","token":")" + token + "\"}"));
  const auto reply = phone.nextText();
  ASSERT_TRUE(reply);
  EXPECT_EQ(SyncMessage::decode(*reply)->paired, true);
}

TEST_F(SyncServerTest, ConnectionsAndMessageSizesAreLimited) {
  startServer();
  // Eight paired phones fill every slot; a ninth connection is refused.
  std::vector<std::unique_ptr<SyncTestClient>> phones;
  for (int i = 0; i < 8; ++i) {
    phones.push_back(connect());
    pair(*phones.back(), "phone-" + std::to_string(i));
  }
  SyncTestClient ninth;
  const bool opened = ninth.connectTo(port);
  EXPECT_FALSE(opened && ninth.ask(message("hello"))) << "a ninth connection is refused";

  phones.pop_back();  // a slot frees once a connection goes
  // Retried until the server has seen the close; once admitted, never asked again (a
  // further try could land before the server sees this one go).
  bool admitted = false;
  ASSERT_TRUE(spinUntil([&] {
    if (!admitted) {
      SyncTestClient retry;
      admitted = retry.connectTo(port) && retry.ask(message("hello")).has_value();
    }
    return admitted;
  }));

  const auto big = R"({"type":"hello","device":")" + std::string(70000, 'x') + R"("})";
  phones.front()->sendText(big);
  EXPECT_TRUE(phones.front()->waitClosed()) << "a message over 64 KiB ends the connection";
  auto exact = R"({"type":"hello","device":")" + std::string(60000, 'x') + R"("})";
  phones.back()->sendText(exact);
  EXPECT_EQ(phones.back()->next()->type, "hello");
}

TEST_F(SyncServerTest, ADeeplyNestedMessageGetsAnErrorAndTheServerServesOn) {
  startServer();
  auto stranger = connect();  // no pairing needed to send it
  const auto deep =
      R"({"x":)" + std::string(32700, '[') + std::string(32700, ']') + R"(,"type":"hello"})";
  ASSERT_LT(deep.size(), 64u * 1024) << "within the message size limit";
  stranger->sendText(deep);
  auto reply = stranger->next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->type, "error");
  EXPECT_EQ(reply->error, "bad message");
  EXPECT_EQ(stranger->ask(message("hello"))->type, "hello");
  auto phone = connect();
  EXPECT_EQ(phone->ask(message("hello"))->type, "hello");
}

// Strangers hold at most half of the slots: the fifth replaces the oldest.
TEST_F(SyncServerTest, StrangersHoldAtMostHalfOfTheSlots) {
  startServer();
  std::vector<std::unique_ptr<SyncTestClient>> strangers;
  for (int i = 0; i < 5; ++i) {
    strangers.push_back(connect());
    EXPECT_EQ(strangers.back()->ask(message("hello"))->type, "hello");
  }
  EXPECT_TRUE(strangers.front()->waitClosed());
  for (size_t i = 1; i < strangers.size(); ++i) {
    EXPECT_TRUE(strangers[i]->isConnected()) << i;
  }
}

}  // namespace
}  // namespace oskavel

/*
 * Runs a real GameBridge and talks to it over loopback with WebSocket clients that live on the
 * test thread. Games send JSON commands that pause, resume or recenter, and the bridge broadcasts
 * frames to them and reports changes through callbacks. It works on a thread of its own, so tests
 * wait for counts, frames and reports to arrive rather than expect them at once. To show that
 * something did not happen, several tests send one more message and rely on the order of delivery.
 */
#include "engine/gamebridge/GameBridge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/common/LateThreadEnd.h"
#include "support/common/ReservedPort.h"
#include "support/net/RawWebSocketPeer.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using namespace std::chrono_literals;

// A game: a real WebSocket client on the test thread.
class Game {
 public:
  // The handlers are connected before the socket opens, so no early message or close is missed.
  // They capture this, so a Game must stay at its address; a vector of games therefore holds
  // pointers.
  explicit Game(uint16_t port, const QString& origin = QString()) : socket_(origin) {
    QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { messages.push_back(text.toStdString()); });
    QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed = true; });
    socket_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
  }
  // True once the client's side of the handshake is done. The bridge may count the game a little
  // later, which is why tests go on to waitCounts.
  bool waitConnected() {
    return spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
  }
  bool waitClosed() {
    return spinUntil([this] { return closed; });
  }
  void say(const std::string& text) { socket_.sendTextMessage(QString::fromStdString(text)); }
  void sayBinary(const QByteArray& bytes) { socket_.sendBinaryMessage(bytes); }
  void leave() { socket_.close(); }
  QWebSocket& socket() { return socket_; }

  std::vector<std::string> messages;
  bool closed = false;

 private:
  // Declared last and so destroyed first: its handlers write to messages and closed, which must
  // still exist if the socket signals while it is being torn down.
  QWebSocket socket_;
};

class GameBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free one, which listeningPort then tells.
    bridge_ = std::make_unique<GameBridge>(0);
    bridge_->onRecenter = [this] { ++recenters_; };
    // Runs on the bridge's thread while the test reads the list, hence the lock. The callbacks are
    // set before start, so no change goes unrecorded.
    bridge_->onClientsChanged = [this](int count) {
      std::lock_guard lock(mutex_);
      reported_.push_back(count);
    };
    bridge_->start();
    // A port of 0 after start means that the bridge is not listening.
    ASSERT_NE(bridge_->listeningPort(), 0);
  }
  // The bridge must go first. It is declared before the mutex and the list that its callback uses,
  // so left to the fixture's destructor it would outlive them.
  void TearDown() override { bridge_.reset(); }

  // The first number counts connected games, paused ones included; the second counts those that
  // are not paused.
  bool waitCounts(int count, int playing) {
    return spinUntil(
        [&] { return bridge_->clientCount() == count && bridge_->playingCount() == playing; });
  }
  // Returns a copy made under the lock, so the caller can examine it while the bridge goes on
  // reporting.
  std::vector<int> reported() {
    std::lock_guard lock(mutex_);
    return reported_;
  }
  uint16_t port() const { return bridge_->listeningPort(); }

  std::unique_ptr<GameBridge> bridge_;
  std::atomic<int> recenters_ = 0;
  std::mutex mutex_;
  std::vector<int> reported_;
};

TEST_F(GameBridgeTest, AGameIsCountedAndReceivesFramesWhilePaused) {
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  game.say(R"({"cmd":"pause"})");
  ASSERT_TRUE(waitCounts(1, 0));
  bridge_->broadcast(R"({"type":"axes"})");
  ASSERT_TRUE(spinUntil([&] { return !game.messages.empty(); }));
  EXPECT_EQ(game.messages.front(), R"({"type":"axes"})");
  // A report carries the number of connected games alone, so the pause shows up as a second 1 and
  // not as a 0.
  EXPECT_EQ(reported(), (std::vector<int>{1, 1}));
}

// Pausing is a state and not a counter: one resume undoes two pauses. The unknown member in the
// resume message does not stop it from being obeyed.
TEST_F(GameBridgeTest, PauseTwiceAndResumeOnceLeavesTheGamePlaying) {
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  game.say(R"({"cmd":"pause"})");
  game.say(R"({"cmd":"pause"})");
  game.say(R"({"cmd":"resume","extra":[1,2]})");
  // These counts also hold before the first pause is handled, so this wait alone proves little;
  // the third report is what shows that the resume got through.
  ASSERT_TRUE(waitCounts(1, 1));
  // Pause, (no change), resume: one report per change of either count.
  ASSERT_TRUE(spinUntil([&] { return reported().size() == 3; }));
  EXPECT_EQ(reported(), (std::vector<int>{1, 1, 1}));
}

// The game has already left the playing count when it disconnects, so leaving must not subtract it
// again: the counts go from (1, 0) to (0, 0).
TEST_F(GameBridgeTest, APausedGameThatLeavesBringsBothCountsToZero) {
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  game.say(R"({"cmd":"pause"})");
  ASSERT_TRUE(waitCounts(1, 0));
  game.leave();
  ASSERT_TRUE(waitCounts(0, 0));
  // The report is waited for separately, as it may arrive after the counts have changed.
  ASSERT_TRUE(spinUntil([&] { return !reported().empty() && reported().back() == 0; }));
}

TEST_F(GameBridgeTest, BadMessagesChangeNothingAndGetNoAnswer) {
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  // Covers broken and cut-off JSON, a cmd that is not a string, an unknown command, JSON that is
  // not an object, and an object without cmd.
  for (const char* text : {"not json", R"({"cmd":5})", R"({"cmd":"dance"})", R"(["pause"])",
                           R"("pause")", R"({"command":"pause"})", "{\"cmd\":\"pau"}) {
    game.say(text);
  }
  // The length is given because the data holds a zero byte, at which a plain C string would end: 3
  // bytes and the 7 letters make 10.
  game.sayBinary(QByteArray("\xff\xfe\x00garbage", 10));
  // Still open and listening to commands, a binary one included. A game's messages are
  // handled in order: once this one has taken effect, every bad one before it has been
  // handled too, and an answer to any of them would come before the next frame.
  game.sayBinary(QByteArray(R"({"cmd":"pause"})"));
  ASSERT_TRUE(waitCounts(1, 0));
  bridge_->broadcast("after");
  ASSERT_TRUE(spinUntil([&] { return !game.messages.empty(); }));
  EXPECT_EQ(game.messages, std::vector<std::string>{"after"}) << "no answer to a bad message";
  EXPECT_EQ(recenters_, 0);
  EXPECT_EQ(reported(), (std::vector<int>{1, 1})) << "connected, then paused: nothing between";
  EXPECT_FALSE(game.closed);
}

TEST_F(GameBridgeTest, EachRecenterOfEachGameCallsBackOnce) {
  Game first(port()), second(port());
  ASSERT_TRUE(first.waitConnected() && second.waitConnected());
  ASSERT_TRUE(waitCounts(2, 2));
  first.say(R"({"cmd":"recenter"})");
  second.say(R"({"cmd":"recenter"})");
  ASSERT_TRUE(spinUntil([&] { return recenters_ == 2; }));
  // Handled in order: once both pauses have taken effect, a second callback for either
  // recenter would have come.
  first.say(R"({"cmd":"pause"})");
  second.say(R"({"cmd":"pause"})");
  ASSERT_TRUE(waitCounts(2, 0));
  EXPECT_EQ(recenters_, 2);
}

TEST_F(GameBridgeTest, FramesGoToEveryGameInOrder) {
  Game first(port()), second(port());
  ASSERT_TRUE(first.waitConnected() && second.waitConnected());
  ASSERT_TRUE(waitCounts(2, 2));
  // Each frame carries its own index, so a lost, doubled or swapped frame shows up at its
  // position.
  for (int i = 0; i < 20; ++i) {
    bridge_->broadcast(std::to_string(i));
  }
  ASSERT_TRUE(
      spinUntil([&] { return first.messages.size() == 20 && second.messages.size() == 20; }));
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(first.messages[i], std::to_string(i));
    EXPECT_EQ(second.messages[i], std::to_string(i));
  }
}

TEST_F(GameBridgeTest, NothingIsSentWhileNoGameIsConnected) {
  // Must be dropped and not kept for whoever connects later.
  bridge_->broadcast("early");
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  bridge_->broadcast("late");
  // Frames arrive in order: an early one would have come first.
  ASSERT_TRUE(spinUntil([&] { return !game.messages.empty(); }));
  EXPECT_EQ(game.messages, std::vector<std::string>{"late"});
}

TEST_F(GameBridgeTest, WebPagesFromElsewhereAreRefused) {
  // Browsers send the origin of the page that opens a WebSocket, and "null" for pages without a
  // usable one, such as sandboxed frames. An empty origin stands for a program that is no web
  // page, and a page served from localhost is let in on any port shown here.
  struct Case {
    const char* origin;
    bool accepted;
  } cases[] = {{"", true},
               {"http://localhost:3000", true},
               {"https://evil.example", false},
               {"null", false}};
  for (const auto& c : cases) {
    Game game(port(), QString::fromUtf8(c.origin));
    // Waits for either outcome, so a refused game does not have to run into a time-out.
    bool settled = spinUntil([&] {
      auto state = game.socket().state();
      return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
    });
    ASSERT_TRUE(settled) << c.origin;
    bool connected = game.socket().state() == QAbstractSocket::ConnectedState;
    EXPECT_EQ(connected, c.accepted) << c.origin;
    if (c.accepted) {
      ASSERT_TRUE(waitCounts(1, 1)) << c.origin;
    } else {
      EXPECT_EQ(bridge_->clientCount(), 0) << c.origin;
    }
    game.leave();
    // Back to zero before the next origin, or a game still counted would spoil that row's counts.
    ASSERT_TRUE(waitCounts(0, 0));
  }
}

TEST_F(GameBridgeTest, AnOversizedMessageClosesTheGameUnread) {
  Game game(port());
  ASSERT_TRUE(game.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  // The padding alone is as long as the limit, so the JSON around it takes the message past it.
  std::string padding(GameBridge::maxMessageBytes, 'x');
  game.say(R"({"cmd":"pause","pad":")" + padding + R"("})");
  ASSERT_TRUE(game.waitClosed());
  EXPECT_TRUE(waitCounts(0, 0));

  Game fits(port());
  ASSERT_TRUE(fits.waitConnected());
  // 60 KiB of padding plus the JSON around it is still accepted, and the playing count of 0 shows
  // that the pause was obeyed. Large messages are thus not refused as such.
  fits.say(R"({"cmd":"pause","pad":")" + std::string(60 * 1024, 'x') + R"("})");
  EXPECT_TRUE(waitCounts(1, 0));
}

TEST_F(GameBridgeTest, AtMostSixteenGames) {
  std::vector<std::unique_ptr<Game>> games;
  for (int i = 0; i < GameBridge::maxGames; ++i) {
    games.push_back(std::make_unique<Game>(port()));
    ASSERT_TRUE(games.back()->waitConnected());
  }
  ASSERT_TRUE(waitCounts(GameBridge::maxGames, GameBridge::maxGames));
  // One game too many is closed by the bridge and not left waiting, and those already in keep
  // their places.
  Game extra(port());
  EXPECT_TRUE(extra.waitClosed());
  EXPECT_EQ(bridge_->clientCount(), GameBridge::maxGames);
  games.front()->leave();
  // The departure is handled on the bridge's thread. Connecting before the place is free could get
  // the late game closed as well.
  ASSERT_TRUE(waitCounts(GameBridge::maxGames - 1, GameBridge::maxGames - 1));
  Game late(port());
  ASSERT_TRUE(late.waitConnected());
  EXPECT_TRUE(waitCounts(GameBridge::maxGames, GameBridge::maxGames));
}

TEST_F(GameBridgeTest, AGameThatDoesNotReadMissesFramesInsteadOfPilingThemUp) {
  Game slow(port());
  ASSERT_TRUE(slow.waitConnected());
  ASSERT_TRUE(waitCounts(1, 1));
  // While this thread sends, it does not read: the game falls far behind.
  const int sent = 400;
  // 400 frames of 100 KiB make about 39 MiB, far more than socket buffers usually take, so the
  // bridge has to choose between storing and skipping.
  std::string frame(100 * 1024, 'f');
  for (int i = 0; i < sent; ++i) {
    bridge_->broadcast(frame);
  }
  // Each round waits up to a second for at least one more frame; the loop ends when a whole second
  // brings none.
  size_t last = 0;
  // Read until no more come for a while.
  while (spinUntil([&] { return slow.messages.size() > last; }, 1s)) {
    last = slow.messages.size();
  }
  EXPECT_GT(slow.messages.size(), 0u);
  // Fewer frames than were sent shows that some were skipped. The sizes checked next show that
  // frames are skipped whole and never cut.
  EXPECT_LT(slow.messages.size(), static_cast<size_t>(sent));
  for (const auto& message : slow.messages) {
    EXPECT_EQ(message.size(), frame.size());
  }
}

// Qt answers pings by itself; a game that pings and never reads the answers lets them
// pile up, and is dropped once they pass the limit.
TEST_F(GameBridgeTest, AGameThatPingsAndNeverReadsIsDropped) {
  RawWebSocketPeer game(port());
  ASSERT_TRUE(game.handshake());
  ASSERT_TRUE(waitCounts(1, 1));
  QElapsedTimer timer;
  timer.start();
  bool dropped = false;
  // 125 bytes is the largest payload that the WebSocket protocol allows in a ping.
  const std::string payload(125, 'p');
  // A failed send is the sign that the bridge has closed the connection. The 30 s limit ends the
  // loop if that never happens.
  while (!dropped && timer.elapsed() < 30000) {
    dropped = !game.sendPing(payload);
  }
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(waitCounts(0, 0));
  RawWebSocketPeer next(port());
  EXPECT_TRUE(next.handshake()) << "the bridge serves on";
  EXPECT_TRUE(waitCounts(1, 1));
}

// Connections that never finish their handshake hold a descriptor each: only so many
// may wait at once, the oldest going first, and a game still gets in.
TEST_F(GameBridgeTest, ConnectionsPastTheHandshakeLimitAreDropped) {
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  // Eight more than may wait, so the connections at index 0 to 7 are the ones that have to go.
  for (int i = 0; i < GameBridge::maxHandshakes + 8; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port());
    // Waiting for each in turn makes the order of the list the order of connecting, which the
    // checks by index below depend on.
    ASSERT_TRUE(idle.back()->waitForConnected(5000));
  }
  // True when all connections from the first index up to, but not including, the second are
  // closed.
  auto closed = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (idle[i]->state() != QAbstractSocket::UnconnectedState) {
        return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(spinUntil([&] { return closed(0, 8); }))
      << "well before the handshake time-out, the oldest are gone";
  // Index 8 is the oldest connection that still fits within the limit.
  EXPECT_FALSE(closed(8, 9)) << "the newer ones wait their turn";
  Game game(port());
  EXPECT_TRUE(game.waitConnected());
  EXPECT_TRUE(waitCounts(1, 1));
}

TEST_F(GameBridgeTest, StopDropsEveryGame) {
  Game first(port()), second(port());
  ASSERT_TRUE(first.waitConnected() && second.waitConnected());
  ASSERT_TRUE(waitCounts(2, 2));
  // TearDown later destroys the bridge as usual, so destroying one that is already stopped has to
  // work too.
  bridge_->stop();
  ASSERT_TRUE(waitCounts(0, 0));
  EXPECT_TRUE(first.waitClosed());
  EXPECT_TRUE(second.waitClosed());
  EXPECT_EQ(reported().back(), 0);
}

TEST_F(GameBridgeTest, ListensOnLoopbackOnly) {
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    // The URL below takes an IPv4 address as it is; an IPv6 one would need brackets, as in the
    // next test.
    if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
      continue;
    }
    QWebSocket outside;
    bool failed = false;
    // QWebSocket has both a getter and a signal named error, so the overload has to be picked by
    // its argument.
    QObject::connect(&outside, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                     [&] { failed = true; });
    outside.open(QUrl(QStringLiteral("ws://%1:%2").arg(address.toString()).arg(port())));
    EXPECT_TRUE(spinUntil([&] { return failed; })) << address.toString().toStdString();
    EXPECT_EQ(bridge_->clientCount(), 0);
  }
}

TEST_F(GameBridgeTest, GamesReachingLocalhostOverIpv6AreHeardToo) {
  // Listens on a port of its own just to learn whether this machine has an IPv6 loopback; without
  // one the test is skipped.
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHostIPv6, 0)) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  QWebSocket game;
  game.open(QUrl(QStringLiteral("ws://[::1]:%1").arg(port())));
  EXPECT_TRUE(spinUntil([&] { return game.state() == QAbstractSocket::ConnectedState; }));
  EXPECT_TRUE(waitCounts(1, 1));
}

TEST_F(GameBridgeTest, RunsOnAThreadNamedForItsQueue) {
  bool found = false;
  // On Linux this directory has an entry for each thread of the process, and its comm file holds
  // the thread's name.
  for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
    if (comm.open(QIODevice::ReadOnly)) {
      // Linux keeps 15 characters of a thread name, so a longer one is compared in its cut form.
      // trimmed removes the newline at the end of the file.
      found = found || comm.readAll().trimmed() == "oskavel.gamebri";
    }
  }
  EXPECT_TRUE(found);
}

// Qt sets up TLS with the first WebSocket made, here the bridge's own for a game, and
// OpenSSL keeps state for the thread that did. Once the bridge is gone the thread may
// still be ending while the process exits: the exit must leave that state to it.
TEST(GameBridgeEnd, ItsThreadMayEndDuringTheExit) {
  // In this style the child process starts the test program afresh instead of just forking, so it
  // does not inherit the state of a process whose other threads are missing.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child waits until a connected game has made the callback run on the bridge's thread, then
  // destroys the bridge and exits. A crash on the way out would end it with something other than
  // status 0.
  EXPECT_EXIT(
      {
        LateThreadEnd end;
        auto bridge = std::make_unique<GameBridge>(0);
        bridge->onClientsChanged = [&](int) { end.hold(); };
        bridge->start();
        RawWebSocketPeer game(bridge->listeningPort());
        game.handshake();
        spinUntil([&] { return end.held(); });
        bridge.reset();
        end.exitProcess();
      },
      ::testing::ExitedWithCode(0), "");
}

// The port a test of the whole application gives the bridge (see ReservedPort).
TEST(GameBridgeStart, ListensOnAPortReservedForTheTest) {
  ReservedPort reserved(ReservedPort::Protocol::tcp);
  GameBridge bridge(reserved.port());
  bridge.start();
  // Unlike port 0, a given port must be used exactly: another choice would leave clients that were
  // told the number without a bridge.
  ASSERT_EQ(bridge.listeningPort(), reserved.port());
  Game game(reserved.port());
  ASSERT_TRUE(game.waitConnected());
  EXPECT_TRUE(spinUntil([&] { return bridge.clientCount() == 1; }));
}

TEST(GameBridgeStart, ATakenPortLeavesTheBridgeSilent) {
  // Holds the loopback port for the whole test, so the bridge cannot listen on it.
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  GameBridge bridge(squatter.serverPort());
  int changes = 0;
  bridge.onClientsChanged = [&](int) { ++changes; };
  bridge.start();
  // The failed start shows as port 0 and does not throw. broadcast and stop may still be called,
  // and with no game ever connected there is no change to report.
  EXPECT_EQ(bridge.listeningPort(), 0);
  bridge.broadcast("nobody");
  bridge.stop();
  EXPECT_EQ(bridge.clientCount(), 0);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace oskavel

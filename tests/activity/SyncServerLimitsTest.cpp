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

// A WebSocket peer on a plain blocking socket, so the test decides when (never) it
// reads what the server sends.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const timeval patience{1, 0};  // a full send buffer is not an answer
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { ::close(fd_); }

  bool handshake() {
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (!connected_ || !write(request)) {
      return false;
    }
    std::string response;
    char c = 0;
    while (response.find("\r\n\r\n") == std::string::npos && ::read(fd_, &c, 1) == 1) {
      response += c;
    }
    return response.rfind("HTTP/1.1 101", 0) == 0;
  }

  // One masked text frame (a zero mask leaves the payload as it is); false once the
  // server has closed the connection.
  bool sendText(const std::string& text) {
    std::string frame{'\x81', static_cast<char>(0x80 | text.size()), 0, 0, 0, 0};
    frame += text;
    const ssize_t sent = ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
    return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
  }

 private:
  bool write(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  int fd_ = -1;
  bool connected_ = false;
};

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
  RawPeer peer(port);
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

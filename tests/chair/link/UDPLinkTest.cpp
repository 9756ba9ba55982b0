#include "chair/link/UDPLink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chair/link/SerialDeviceWatch.h"
#include "chair/link/WakeSignal.h"
#include "support/common/ReservedPort.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

using Bytes = std::vector<uint8_t>;

// A UDP socket bound to one loopback address, playing a chair on the network.
class Sender {
 public:
  explicit Sender(const char* address) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &local.sin_addr);
    ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  }
  ~Sender() { ::close(fd_); }
  bool ok() const { return ok_; }
  void send(uint16_t port, const Bytes& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }

 private:
  int fd_;
  bool ok_ = false;
};

UDPLink::Environment noSerial() {
  UDPLink::Environment environment;
  // With no candidates, a serial device plugged into the test machine can't count as new and end
  // the link.
  environment.serialCandidates = [] { return std::vector<std::string>{}; };
  return environment;
}

// The second argument lists the serial devices already known at opening. The default silence of 10
// seconds is meant to outlast the tests that use it.
std::unique_ptr<UDPLink> openLink(double silence = 10.0, UDPLink::Environment env = noSerial()) {
  return UDPLink::open(0, {}, silence, std::move(env));
}

// Reads until the link ends; false if it is still alive after `seconds`.
bool endsWithin(UDPLink& link, double seconds, const std::function<void()>& eachPass = {}) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (eachPass) {
      eachPass();
    }
    // A short wait keeps the passes frequent, so `eachPass` runs often and the deadline is checked
    // soon after it passes.
    if (!link.read(20)) {
      return true;
    }
  }
  return false;
}

TEST(UDPLink, DeliversEveryQueuedDatagramOfItsSenderAtOnce) {
  auto link = openLink();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isWireless());
  EXPECT_EQ(link->path(), "Wi-Fi");
  EXPECT_NE(link->boundPort(), 0);
  Sender chair("127.0.0.1");
  ASSERT_TRUE(chair.ok());
  chair.send(link->boundPort(), {1, 2});
  chair.send(link->boundPort(), {3});
  chair.send(link->boundPort(), {4, 5, 6});
  // All three datagrams are sent before this call, so a single read must drain the queue and join
  // {1, 2}, {3} and {4, 5, 6} in order of arrival.
  auto bytes = link->read(1000);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(link->path(), "Wi-Fi (127.0.0.1)");
  EXPECT_EQ(link->sender(), "127.0.0.1");
  link->write({1, 2, 3});  // does nothing, and must not end the link
  auto nothing = link->read(10);
  ASSERT_TRUE(nothing.has_value());
  EXPECT_TRUE(nothing->empty());
}

// The port a test of the controller or the whole application gives the link (see
// ReservedPort).
TEST(UDPLink, ListensOnAPortReservedForTheTest) {
  ReservedPort reserved(ReservedPort::Protocol::udp);
  auto link = UDPLink::open(reserved.port(), {}, 10, noSerial());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->boundPort(), reserved.port());
  Sender chair("127.0.0.1");
  ASSERT_TRUE(chair.ok());
  chair.send(reserved.port(), {7});
  EXPECT_EQ(link->read(10000), Bytes{7});
}

TEST(UDPLink, TheFirstSenderIsTheOnlyOneHeard) {
  auto link = openLink();
  ASSERT_NE(link, nullptr);
  Sender first("127.0.0.20"), second("127.0.0.30");
  ASSERT_TRUE(first.ok() && second.ok());
  first.send(link->boundPort(), {0xAA});
  ASSERT_EQ(link->read(1000), Bytes{0xAA});
  // The stranger's datagram goes out ahead of the 0xCC, so if the link let it through, 0xBB would
  // come first in `got` and fail the comparison.
  second.send(link->boundPort(), {0xBB});
  first.send(link->boundPort(), {0xCC});
  Bytes got;
  // A read may come back empty, for instance when it met only the stranger's datagram, so reading
  // repeats until one byte is there, at most 50 times.
  for (int i = 0; i < 50 && got.size() < 1; ++i) {
    auto bytes = link->read(100);
    ASSERT_TRUE(bytes.has_value());
    got.insert(got.end(), bytes->begin(), bytes->end());
  }
  EXPECT_EQ(got, Bytes{0xCC});
  EXPECT_EQ(link->path(), "Wi-Fi (127.0.0.20)");
}

// However many datagrams wait, and however fast more arrive, one read takes a bounded
// share of them and returns; the rest wait for the next read.
TEST(UDPLink, AReadTakesABoundedShareOfAFullSocket) {
  auto link = openLink();
  ASSERT_NE(link, nullptr);
  int room = 8 << 20;  // more than two reads' worth may wait in the socket
  if (::setsockopt(link->fd(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0) {
    ::setsockopt(link->fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  }
  Sender chair("127.0.0.1");
  ASSERT_TRUE(chair.ok());
  const size_t share = UDPLink::maxDatagramsPerRead;
  for (size_t i = 0; i < 2 * share + 10; ++i) {
    chair.send(link->boundPort(), Bytes(100, static_cast<uint8_t>(i)));
  }
  EXPECT_EQ(link->read(1000)->size(), share * 100);
  EXPECT_EQ(link->read(1000)->size(), share * 100);
  EXPECT_EQ(link->read(1000)->size(), 10u * 100);

  // Senders that keep the socket full: every read still comes back, bounded.
  std::atomic<bool> flooding{true};
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; ++i) {
    senders.emplace_back([&] {
      Sender flood("127.0.0.1");
      while (flooding) {
        flood.send(link->boundPort(), Bytes(1000, 0xF1));
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    auto bytes = link->read(100);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_LE(bytes->size(), std::min(share * 1000, UDPLink::maxBytesPerRead));
  }
  flooding = false;
  for (auto& sender : senders) {
    sender.join();
  }
}

TEST(UDPLink, LongDatagramsAreCutTo2048Bytes) {
  auto link = openLink();
  ASSERT_NE(link, nullptr);
  Sender chair("127.0.0.1");
  chair.send(link->boundPort(), Bytes(3000, 7));
  auto bytes = link->read(1000);
  ASSERT_TRUE(bytes.has_value());
  // Of the 3000 bytes sent, the last 952 must not show up in this read.
  EXPECT_EQ(bytes->size(), 2048u);
}

TEST(UDPLink, EndsAfterItsSenderFallsSilentEvenWhileAnotherTalks) {
  auto link = openLink(0.3);
  ASSERT_NE(link, nullptr);
  Sender first("127.0.0.1"), second("127.0.0.2");
  first.send(link->boundPort(), {1});
  ASSERT_EQ(link->read(1000), Bytes{1});
  // The second sender talks before each read. If its datagrams renewed the 0.3 second silence
  // limit, the link would outlive the 5 seconds.
  EXPECT_TRUE(endsWithin(*link, 5.0, [&] { second.send(link->boundPort(), {2}); }));
}

// The search listens without end; the socket it heard the chair on becomes the link,
// with the link's silence time-out and the sender it heard.
TEST(UDPLink, ASearchSocketRelinkedKeepsItsSenderAndEndsOnTheNewSilence) {
  auto link = openLink(1e9);
  ASSERT_NE(link, nullptr);
  Sender chair("127.0.0.1"), other("127.0.0.2");
  chair.send(link->boundPort(), {1});
  ASSERT_EQ(link->read(1000), Bytes{1});
  link->relink({}, 0.3);
  EXPECT_EQ(link->path(), "Wi-Fi (127.0.0.1)");
  other.send(link->boundPort(), {2});
  chair.send(link->boundPort(), {3});
  std::optional<Bytes> heard = Bytes{};
  while (heard && heard->empty()) {
    heard = link->read(1000);  // the other's datagram alone reads as nothing
  }
  EXPECT_EQ(heard, Bytes{3}) << "only the sender heard before";
  EXPECT_TRUE(endsWithin(*link, 5.0));
}

TEST(UDPLink, EndsWhenANewSerialDeviceAppears) {
  std::atomic<bool> plugged = false;
  UDPLink::Environment environment;
  environment.serialCandidates = [&] {
    return plugged ? std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyACM1"}
                   : std::vector<std::string>{"/dev/ttyACM0"};
  };
  // The silence limit of 1e9 leaves the new device as the only cause for an end. /dev/ttyACM0 is
  // known at opening, so the first read must still have a value; only ttyACM1 may end the link.
  auto link = UDPLink::open(0, {"/dev/ttyACM0"}, 1e9, environment);
  ASSERT_NE(link, nullptr);
  auto stillThere = link->read(10);
  EXPECT_TRUE(stillThere.has_value());
  plugged = true;
  EXPECT_TRUE(endsWithin(*link, 5.0));
}

// The stop signal, or the watch on the device folder seeing a new device: either
// ends a long wait at once, with nothing read.
TEST(UDPLink, TheWakeSignalOrTheDeviceWatchEndsTheWaitAtOnce) {
  for (bool byWatch : {false, true}) {
    SCOPED_TRACE(byWatch ? "device watch" : "wake signal");
    WakeSignal wake;
    TempDir dev;
    SerialDeviceWatch devices(dev.path());
    ASSERT_GE(devices.fd(), 0);
    auto environment = noSerial();
    environment.wakeFd = wake.fd();
    environment.devicesFd = devices.fd();
    auto link = openLink(1e9, environment);
    ASSERT_NE(link, nullptr);
    if (byWatch) {
      // The unnamed stream creates the file and closes it within this statement. The watch was set
      // up earlier, so it sees the file appear.
      std::ofstream(dev.path() / "ttyACM0");
    } else {
      wake.raise();
    }
    // The trigger fired before this call, so the read must notice a descriptor that is already
    // readable. A missed one would leave the test stuck in this long wait.
    auto bytes = link->read(600000);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(bytes->empty());
  }
}

TEST(UDPLink, NoOtherSocketCanShareItsPort) {
  auto link = openLink();
  ASSERT_NE(link, nullptr);
  // Another program setting either reuse option must not be able to bind beside
  // the link and take the stream.
  for (int option : {SO_REUSEADDR, SO_REUSEPORT}) {
    // Both the wildcard and the exact address are tried, since reuse rules can treat a more
    // specific address differently from the same one.
    for (in_addr_t address : {htonl(INADDR_ANY), htonl(INADDR_LOOPBACK)}) {
      int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
      int on = 1;
      ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_port = htons(link->boundPort());
      at.sin_addr.s_addr = address;
      EXPECT_NE(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
      ::close(fd);
    }
  }
  // A taken port gives null, not a link on some other port.
  EXPECT_EQ(UDPLink::open(link->boundPort(), {}, 10, noSerial()), nullptr);
}

}  // namespace
}  // namespace oskavel

// The emulator's pseudo-terminal and UDP ends, read the way the computer reads a chair.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/ParserFixtures.h"
#include "support/chair/ChairPty.h"
#include "support/chair/ChairUdp.h"

namespace oskavel {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the emulator the same three test keys the parser gets below; under other keys its strong
// frames would fail their MAC instead of turning into poses.
ChairEmulator::Config chairConfig() {
  ChairEmulator::Config config;
  config.key1 = testkeys::k1;
  config.key2 = testkeys::k2;
  config.ecbKey = testkeys::ecb;
  return config;
}

// Reads the fd into the parser, pumping between reads, until `done` holds or two
// seconds pass. Returns whether `done` held; `ended` tells whether the fd hung up.
bool readUntil(int fd, OskavelParser& parser, std::vector<OskavelEvent>& events,
               const std::function<void()>& pump, const std::function<bool()>& done,
               bool* ended = nullptr) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    // Pumping comes before the wait, so what the emulator writes in this pass can already end the
    // poll below. The 10 ms limit there brings the next pump round even when nothing arrives.
    pump();
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 10) > 0) {
      // A hang-up is looked at before any read, so bytes that arrive along with it are not parsed.
      // `ended` is set before done() is called because a caller's condition may read that very
      // flag, as the unplug test does.
      if (wait.revents & (POLLHUP | POLLERR)) {
        if (ended) {
          *ended = true;
        }
        return done();
      }
      uint8_t buffer[1024];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A read that yields nothing, such as EAGAIN on a non-blocking descriptor, is ignored and
      // the loop goes on.
      if (n > 0) {
        auto more = parser.feed(std::span(buffer, static_cast<size_t>(n)));
        events.insert(events.end(), more.begin(), more.end());
      }
    }
    if (done()) {
      return true;
    }
  }
  return done();
}

TEST(ChairPty, MacSideReadsFramesAndGetsAnswersToItsRequests) {
  ChairEmulator chair(chairConfig());
  ChairPty pty(chair);
  const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  double now = 0;
  // Simulated time moves 5 ms per pass whatever the real clock says. `now` carries on from the
  // first readUntil to the second, so the emulator's time never runs backwards.
  auto pump = [&] { pty.pump(now += 0.005); };
  OskavelParser parser(testkeys::ecb);
  parser.setKeys(testkeys::pair);
  std::vector<OskavelEvent> events;

  ASSERT_TRUE(readUntil(fd, parser, events, pump, [&] { return events.size() >= 5; }));
  EXPECT_TRUE(events[0].asFrame());

  // Bytes with CR, LF and 0x11 pass unchanged: the terminal is raw.
  const Bytes request = OskavelParser::idRequest(
      Bytes{0x0D, 0x11, 0x13, 0x03, 0x7F, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0D});
  ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  // Searches all events gathered so far, since frames may come in before the answer.
  auto hasID = [&] {
    return std::any_of(events.begin(), events.end(), [](const auto& e) { return e.asID(); });
  };
  ASSERT_TRUE(readUntil(fd, parser, events, pump, hasID));
  ASSERT_EQ(chair.idRequests().size(), 1u);
  // The emulator records only the 16 nonce bytes, so the two header bytes are left out of the
  // comparison.
  EXPECT_EQ(chair.idRequests()[0], Bytes(request.begin() + 2, request.end()));
  ::close(fd);
}

TEST(ChairPty, UnplugHangsUpTheMacSide) {
  ChairEmulator chair(chairConfig());
  ChairPty pty(chair);
  const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // The descriptor is already open here, so the hang-up has to reach a reader that was connected.
  pty.unplug();
  OskavelParser parser(testkeys::ecb);
  std::vector<OskavelEvent> events;
  bool ended = false;
  readUntil(
      fd, parser, events, [] {}, [&] { return ended; }, &ended);
  EXPECT_TRUE(ended);
  ::close(fd);
}

TEST(ChairUdp, SendsOneRecordPerDatagramFromLoopback) {
  const int receiver = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(receiver, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port field is still 0, so the system picks a free port; getsockname then writes it back
  // into `address` for ChairUdp to send to.
  ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &length);

  ChairEmulator chair(chairConfig());
  ChairUdp udp(ntohs(address.sin_port));
  chair.advanceTo(0.02);  // three frames
  udp.sendRecords(chair.takeRecords());

  OskavelParser parser(testkeys::ecb);
  parser.setKeys(testkeys::pair);
  int datagrams = 0;
  std::vector<OskavelEvent> events;
  // One recvfrom returns one datagram. Were the three records sent as one, the second poll would
  // run out its 30 seconds and fail the test.
  for (int k = 0; k < 3; ++k) {
    pollfd wait{receiver, POLLIN, 0};
    ASSERT_GT(::poll(&wait, 1, 30000), 0);
    uint8_t buffer[2048];
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(receiver, buffer, sizeof buffer, 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    ASSERT_GT(n, 0);
    EXPECT_EQ(ntohs(from.sin_port), udp.localPort());
    ++datagrams;
    auto more = parser.feed(std::span(buffer, static_cast<size_t>(n)));
    events.insert(events.end(), more.begin(), more.end());
  }
  EXPECT_EQ(datagrams, 3);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].asFrame()->format, "strong");
  ::close(receiver);
}

}  // namespace
}  // namespace oskavel

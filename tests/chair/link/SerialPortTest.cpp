#include "chair/link/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chair/link/WakeSignal.h"
#include "support/common/TempDir.h"

namespace oskavel {
namespace {

using Bytes = std::vector<uint8_t>;

// The far end of a pseudo-terminal plays the chair; the port opens the near end
// through a symlink, as a udev name would be.
class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
    std::string slaveName = ::ttyname(slave);
    ::close(slave);
    link_ = dir_.path() / "ttyACM0";
    std::filesystem::create_symlink(slaveName, link_);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override { closeMaster(); }

  void closeMaster() {
    if (master_ >= 0) {
      ::close(master_);
      master_ = -1;
    }
  }
  void chairWrites(const Bytes& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the chair receives until `count` bytes came or nothing more came for 30 s.
  Bytes chairReceives(size_t count) {
    Bytes got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) {
        break;
      }
      uint8_t buffer[4096];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }
  // Reads until `count` bytes came or the port gives up.
  Bytes portReceives(SerialPort& port, size_t count) {
    Bytes got;
    for (int i = 0; i < 50 && got.size() < count; ++i) {
      auto bytes = port.read(100);
      if (!bytes) {
        break;
      }
      got.insert(got.end(), bytes->begin(), bytes->end());
    }
    return got;
  }

  TempDir dir_;
  std::filesystem::path link_;
  int master_ = -1;
};

TEST_F(SerialPortTest, BytesPassUnchangedBothWaysInRawMode) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->path(), link_.string());
  EXPECT_FALSE(port->isWireless());

  // Line ends, control characters and high bytes would be changed or swallowed by
  // a cooked terminal.
  Bytes all;
  for (int b = 0; b < 256; ++b) {
    all.push_back(static_cast<uint8_t>(b));
  }
  chairWrites(all);
  EXPECT_EQ(portReceives(*port, all.size()), all);

  port->write(all);
  EXPECT_EQ(chairReceives(all.size()), all);
}

TEST_F(SerialPortTest, OpensWithRawAttributesAt115200) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  termios attributes{};
  ASSERT_EQ(::tcgetattr(port->fd(), &attributes), 0);
  EXPECT_EQ(::cfgetispeed(&attributes), static_cast<speed_t>(B115200));
  EXPECT_EQ(::cfgetospeed(&attributes), static_cast<speed_t>(B115200));
  EXPECT_TRUE(attributes.c_cflag & CLOCAL);
  EXPECT_TRUE(attributes.c_cflag & CREAD);
  EXPECT_FALSE(attributes.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_TRUE(::fcntl(port->fd(), F_GETFL) & O_NONBLOCK);
}

TEST_F(SerialPortTest, NothingArrivedReadsEmpty) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  auto bytes = port->read(20);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(bytes->empty());
}

TEST_F(SerialPortTest, AReadReturnsAtMost1024Bytes) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  Bytes many(3000, 0x5A);
  chairWrites(many);
  auto first = port->read(1000);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->empty());
  EXPECT_LE(first->size(), SerialPort::maxRead);
  EXPECT_EQ(first->size() + portReceives(*port, many.size() - first->size()).size(), many.size());
}

TEST_F(SerialPortTest, BytesOnEitherSideOfAFullBufferAreAllRead) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  // A read that fills the buffer leaves the rest with no new arrival to announce it;
  // bytes that come after the port has run dry are announced again.
  for (size_t size :
       {SerialPort::maxRead, SerialPort::maxRead + 1, 2 * SerialPort::maxRead, size_t{3000}}) {
    SCOPED_TRACE(size);
    Bytes burst(size);
    for (size_t i = 0; i < size; ++i) {
      burst[i] = static_cast<uint8_t>(i % 253);
    }
    chairWrites(burst);
    EXPECT_EQ(portReceives(*port, size), burst);
    auto dry = port->read(0);
    ASSERT_TRUE(dry.has_value());
    EXPECT_TRUE(dry->empty());
    chairWrites({7, 8, 9});
    EXPECT_EQ(portReceives(*port, 3), (Bytes{7, 8, 9}));
  }
}

TEST_F(SerialPortTest, AReadIntoAKeptBufferHoldsOnlyWhatThatReadBrought) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  Bytes kept{9, 9, 9, 9, 9, 9};  // whatever an earlier read left there
  chairWrites({1, 2, 3});
  Bytes got;
  for (int i = 0; i < 50 && got.size() < 3; ++i) {
    ASSERT_TRUE(port->readInto(100, kept));
    got.insert(got.end(), kept.begin(), kept.end());
  }
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
  ASSERT_TRUE(port->readInto(0, kept));
  EXPECT_TRUE(kept.empty()) << "nothing came";
  closeMaster();
  bool open = true;
  for (int i = 0; i < 20 && open; ++i) {
    open = port->readInto(100, kept);
  }
  EXPECT_FALSE(open) << "the hang-up ends the link";
}

TEST_F(SerialPortTest, UnpluggingEndsTheLink) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  chairWrites({1, 2, 3});
  closeMaster();
  // Bytes already queued may still come; after them the link must end.
  std::optional<Bytes> bytes;
  for (int i = 0; i < 20; ++i) {
    bytes = port->read(100);
    if (!bytes) {
      break;
    }
  }
  EXPECT_FALSE(bytes.has_value());
}

TEST_F(SerialPortTest, ARaisedWakeSignalEndsTheWaitAtOnce) {
  WakeSignal wake;
  auto port = SerialPort::open(link_.string(), wake.fd());
  ASSERT_NE(port, nullptr);
  wake.raise();
  // Without the wake this read would wait ten minutes.
  auto bytes = port->read(600000);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(bytes->empty());
}

TEST_F(SerialPortTest, AWriteThatFindsNoRoomGivesUpInsteadOfBlocking) {
  auto port = SerialPort::open(link_.string());
  ASSERT_NE(port, nullptr);
  // The chair reads nothing, so the terminal's buffer fills: the write must come
  // back after its short wait, having handed over a prefix in order.
  Bytes big(4 << 20);
  for (size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<uint8_t>(i % 251);
  }
  port->write(big);
  Bytes got = chairReceives(64);
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin()));
}

TEST(SerialPortOpen, FailsQuietlyOnAMissingPathOrANonTerminal) {
  TempDir dir;
  auto file = dir.path() / "plain";
  std::ofstream(file) << "not a terminal";
  EXPECT_EQ(SerialPort::open((dir.path() / "missing").string()), nullptr);
  EXPECT_EQ(SerialPort::open(file.string()), nullptr);
  EXPECT_EQ(SerialPort::open(""), nullptr);
}

}  // namespace
}  // namespace oskavel

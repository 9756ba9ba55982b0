#include "platform/linux/NetlinkInterfaceWatch.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/ReadUntilChange.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

// A child process in a user and network namespace of its own, where it may change
// its loopback interface without any privilege on this machine and without touching
// the machine's network. It hands over a watch's socket opened in its namespace, then
// on each `toggle` sets its loopback up and down again.
class PrivateNetwork {
 public:
  PrivateNetwork() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
      return;
    }
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ends[0]);
      serve(ends[1]);  // never returns
    }
    ::close(ends[1]);
    control_ = ends[0];
    if (child_ > 0) {
      watchFd_ = receiveFd();
    }
  }
  ~PrivateNetwork() {
    if (control_ >= 0) {
      ::close(control_);  // the child ends when its control socket closes
    }
    if (child_ > 0) {
      ::waitpid(child_, nullptr, 0);
    }
  }

  // The watch's socket in the child's namespace; -1 when none could be made there.
  int takeWatchFd() { return std::exchange(watchFd_, -1); }

  // Sets the child's loopback up and down `times` times; true once all were done.
  bool toggle(char times) {
    char done = 0;
    return ::send(control_, &times, 1, 0) == 1 && ::recv(control_, &done, 1, 0) == 1 && done == 1;
  }

 private:
  // Only system calls here: the parent has threads, the child is a copy of one of them.
  [[noreturn]] static void serve(int control) {
    int fd = -1;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0) {
      fd = NetlinkInterfaceWatch::openSocket();
    }
    sendFd(control, fd);
    char times = 0;
    while (::recv(control, &times, 1, 0) == 1) {
      bool done = true;
      for (int i = 0; i < times; ++i) {
        done = setLoopback(true) && setLoopback(false) && done;
      }
      char answer = done ? 1 : 0;
      ::send(control, &answer, 1, 0);
    }
    ::_exit(0);
  }

  static bool setLoopback(bool up) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
      return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    if (done) {
      request.ifr_flags =
          static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
      done = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(s);
    return done;
  }

  // One byte, with the descriptor attached when there is one.
  static void sendFd(int control, int fd) {
    char byte = fd >= 0 ? 1 : 0;
    iovec data{&byte, 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
      message.msg_control = room;
      message.msg_controllen = sizeof room;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    ::sendmsg(control, &message, 0);
    if (fd >= 0) {
      ::close(fd);
    }
  }

  int receiveFd() {
    char byte = 0;
    iovec data{&byte, 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = room;
    message.msg_controllen = sizeof room;
    if (::recvmsg(control_, &message, MSG_CMSG_CLOEXEC) != 1 || byte != 1) {
      return -1;
    }
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) {
      return -1;
    }
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
  }

  pid_t child_ = -1;
  int control_ = -1;
  int watchFd_ = -1;
};

TEST(NetlinkInterfaceWatchTest, OpensWithoutPrivilegesAndWatchesNothingWithoutASocket) {
  NetlinkInterfaceWatch machine;
  EXPECT_TRUE(machine.watching());
  NetlinkInterfaceWatch none(-1);
  EXPECT_FALSE(none.watching());
}

// A watch on the namespace of a child of the test's own.
class NetlinkInterfaceWatchInANamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int fd = network.takeWatchFd();
    if (fd < 0) {
      GTEST_SKIP() << "no user and network namespace could be made without privileges";
    }
    watch = std::make_unique<NetlinkInterfaceWatch>(fd);
    ASSERT_TRUE(watch->watching());
  }

  PrivateNetwork network;
  std::unique_ptr<NetlinkInterfaceWatch> watch;
};

// What was read of the interfaces is kept while the kernel is silent, and read again
// once it tells that a link went up or down.
TEST_F(NetlinkInterfaceWatchInANamespaceTest, AReadIsKeptUntilTheKernelTellsOfAChange) {
  int reads = 0;
  ReadUntilChange<int> kept(watch.get(), [&] { return ++reads; });
  EXPECT_EQ(kept.get(), 1);
  processPendingEvents();
  EXPECT_EQ(kept.get(), 1) << "nothing changed";

  ASSERT_TRUE(network.toggle(1));
  ASSERT_TRUE(spinUntil([&] { return watch->changes() > 0; }));
  EXPECT_EQ(kept.get(), 2);
  EXPECT_EQ(kept.get(), 2);
}

// A burst larger than one wake takes is read to its end over further wakes.
TEST_F(NetlinkInterfaceWatchInANamespaceTest, ABurstIsReadOverSeveralWakes) {
  constexpr char toggles = 20;  // two link messages each, at least
  static_assert(2 * toggles > NetlinkInterfaceWatch::maxMessagesPerWake);
  ASSERT_TRUE(network.toggle(toggles));
  ASSERT_TRUE(spinUntil([&] { return watch->changes() >= 2 * toggles; }));
}

}  // namespace
}  // namespace oskavel

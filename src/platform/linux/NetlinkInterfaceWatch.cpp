#include "platform/linux/NetlinkInterfaceWatch.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace oskavel {

namespace {

// Room for a burst of the kernel's link and address messages in one datagram.
constexpr size_t receiveBuffer = 8192;

}  // namespace

NetlinkInterfaceWatch::NetlinkInterfaceWatch() : NetlinkInterfaceWatch(openSocket()) {}

NetlinkInterfaceWatch::NetlinkInterfaceWatch(int fd) : fd_(fd) {
  if (fd_ < 0) {
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
    stop();
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { readMessages(); });
}

NetlinkInterfaceWatch::~NetlinkInterfaceWatch() {
  stop();
}

int NetlinkInterfaceWatch::openSocket() {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
  if (fd < 0) {
    return -1;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void NetlinkInterfaceWatch::readMessages() {
  std::array<char, receiveBuffer> buffer{};
  for (int taken = 0; taken < maxMessagesPerWake; ++taken) {
    sockaddr_nl source{};
    socklen_t length = sizeof source;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&source), &length);
    if (n >= 0) {
      // Only the kernel speaks for the interfaces; another process's message is dropped.
      if (length == sizeof source && source.nl_family == AF_NETLINK && source.nl_pid == 0) {
        ++changes_;
      }
      continue;
    }
    if (errno == ENOBUFS) {
      ++changes_;  // messages were lost: something changed
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      // From now on every read asks afresh. The notifier is running this call, so it
      // is only switched off here and goes with the watch.
      notifier_->setEnabled(false);
      ::close(fd_);
      fd_ = -1;
    }
    return;
  }
}

void NetlinkInterfaceWatch::stop() {
  notifier_.reset();
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace oskavel

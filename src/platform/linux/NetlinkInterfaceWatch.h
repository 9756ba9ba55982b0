#pragma once

#include <QSocketNotifier>
#include <cstdint>
#include <memory>

#include "platform/InterfaceWatch.h"

namespace oskavel {

// The kernel's word on interface changes: an rtnetlink socket in the link and IPv4
// address groups, read without blocking on the event loop of the thread it is made on.
// Any message from the kernel, or a lost one (the socket's queue overflowed), counts
// as a change; what changed is not parsed, since a read of the interfaces follows.
// When the socket cannot be opened, or breaks, it stops watching.
class NetlinkInterfaceWatch : public InterfaceWatch {
 public:
  // At most this many messages are taken per wake; the rest wake the loop again.
  static constexpr int maxMessagesPerWake = 16;

  // Opens its own socket.
  NetlinkInterfaceWatch();
  // Takes over `fd`, a bound NETLINK_ROUTE socket (or -1: nothing is watched).
  explicit NetlinkInterfaceWatch(int fd);
  ~NetlinkInterfaceWatch() override;
  NetlinkInterfaceWatch(const NetlinkInterfaceWatch&) = delete;
  NetlinkInterfaceWatch& operator=(const NetlinkInterfaceWatch&) = delete;

  // A socket subscribed to link and IPv4 address changes; -1 when it cannot be had.
  static int openSocket();

  bool watching() const override { return fd_ >= 0; }
  uint64_t changes() const override { return changes_; }

 private:
  void readMessages();
  void stop();  // never from the notifier's own call

  int fd_ = -1;
  uint64_t changes_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace oskavel

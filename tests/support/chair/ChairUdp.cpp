/*
 * Sends datagrams over one IPv4 UDP socket that the constructor binds to loopback and connects to
 * the receiver. Because the socket is connected, send needs no address. The object owns the
 * descriptor and closes it when it goes.
 */
#include "support/chair/ChairUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace oskavel {

ChairUdp::ChairUdp(uint16_t port, const std::string& host) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    throw std::system_error(errno, std::generic_category(), "socket");
  }
  // The port stays zero, so the kernel picks a free one at bind; localPort reads it back.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &remote.sin_addr) != 1 ||
      ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    // Saved first because close may change errno. The close is needed here, as the destructor does
    // not run when a constructor throws.
    const int saved = errno;
    ::close(fd_);
    throw std::system_error(saved, std::generic_category(), "UDP set-up");
  }
}

ChairUdp::~ChairUdp() {
  ::close(fd_);
}

bool ChairUdp::send(const Bytes& datagram) {
  return ::send(fd_, datagram.data(), datagram.size(), 0) == static_cast<ssize_t>(datagram.size());
}

void ChairUdp::sendRecords(const std::vector<Bytes>& records) {
  for (const auto& record : records) {
    // The result is dropped, so one failed record does not hold back the rest.
    send(record);
  }
}

uint16_t ChairUdp::localPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}

}  // namespace oskavel

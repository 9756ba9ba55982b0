#include "support/common/ReservedPort.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace oskavel {

namespace {

// The first port the kernel may hand out on its own (bind to 0, connect).
int ephemeralLow() {
  std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 0;
  return range >> low ? low : 32768;
}

// Takes the machine-wide name for `port`; -1 when another test holds it.
int claimName(ReservedPort::Protocol protocol, uint16_t port) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  const std::string name = std::string("oskavel-test-") +
                           (protocol == ReservedPort::Protocol::tcp ? "tcp-" : "udp-") +
                           std::to_string(port);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name (a leading zero byte): no file, gone with the process.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether nothing else on the machine has the port bound right now.
bool portIsFree(ReservedPort::Protocol protocol, uint16_t port) {
  const bool tcp = protocol == ReservedPort::Protocol::tcp;
  const int fd = ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return free;
}

}  // namespace

ReservedPort::ReservedPort(Protocol protocol) {
  const int high = std::min(ephemeralLow(), 32768) - 1;
  const int low = std::min(20000, high - 1000);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(low, high);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const auto port = static_cast<uint16_t>(pick(random));
    const int claim = claimName(protocol, port);
    if (claim < 0) {
      continue;
    }
    if (portIsFree(protocol, port)) {
      claim_ = claim;
      port_ = port;
      return;
    }
    ::close(claim);
  }
  throw std::system_error(EADDRINUSE, std::generic_category(), "no port could be reserved");
}

ReservedPort::~ReservedPort() {
  ::close(claim_);
}

}  // namespace oskavel

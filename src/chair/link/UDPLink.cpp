#include "chair/link/UDPLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "chair/link/SerialPort.h"

namespace oskavel {

namespace {

constexpr double usbCheckInterval = 2.0;
// While no sender is fixed, unknown sources make the interface list be read again,
// but no more often than this.
constexpr double interfaceRefreshInterval = 1.0;
// A longer datagram is cut to this size by recvfrom, and the rest of it is lost.
constexpr size_t datagramBuffer = 2048;

double secondsBetween(std::chrono::steady_clock::time_point a,
                      std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

// lastUSBCheck_ is copied from lastData_, so lastData_ must stay declared before it. Both start at
// construction, so the silence limit also runs for a link that never hears anyone.
UDPLink::UDPLink(int fd, uint16_t boundPort, std::set<std::string> knownUSB, double silenceTimeout,
                 Environment environment)
    : fd_(fd),
      boundPort_(boundPort),
      knownUSB_(std::move(knownUSB)),
      silenceTimeout_(silenceTimeout),
      environment_(std::move(environment)),
      lastData_(Clock::now()),
      lastUSBCheck_(lastData_) {
  if (!environment_.serialCandidates) {
    environment_.serialCandidates = [] { return SerialPort::candidates(); };
  }
  if (!environment_.interfaces) {
    environment_.interfaces = listIPv4Interfaces;
  }
}

UDPLink::~UDPLink() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::unique_ptr<UDPLink> UDPLink::open(uint16_t port, std::set<std::string> knownUSB,
                                       double silenceTimeout, Environment environment) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) {
    return nullptr;
  }
  // No address or port reuse: on Linux either option lets another socket that
  // sets it bind the same UDP port and take the chair's datagrams (the newest
  // binding receives them). UDP leaves no TIME_WAIT behind, so a new link binds
  // the port again at once without them.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return nullptr;
  }
  // Asked back from the system because port 0 lets it choose; boundPort_ then holds the real
  // number.
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return nullptr;
  }
  // The drain loop in read ends when recvfrom finds nothing, which needs a socket that does not
  // block.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<UDPLink>(new UDPLink(fd, ntohs(address.sin_port), std::move(knownUSB),
                                              silenceTimeout, std::move(environment)));
}

void UDPLink::relink(std::set<std::string> knownUSB, double silenceTimeout) {
  knownUSB_ = std::move(knownUSB);
  silenceTimeout_ = silenceTimeout;
  lastData_ = Clock::now();
  lastUSBCheck_ = lastData_;
}

std::string UDPLink::path() const {
  if (!sender_) {
    return "Wi-Fi";
  }
  return "Wi-Fi (" + *sender_ + ")";
}

bool UDPLink::permits(uint32_t source) {
  auto now = Clock::now();
  if (isLocalSender(source, interfaces_)) {
    return true;
  }
  // If the list was read 0.4 s ago, the source is refused on the cached list; after 1 s the list
  // is read again and decides. A flood of foreign datagrams thus cannot cause a system query for
  // each one.
  if (interfacesRead_ && secondsBetween(*interfacesRead_, now) < interfaceRefreshInterval) {
    return false;
  }
  interfaces_ = environment_.interfaces();
  interfacesRead_ = now;
  return isLocalSender(source, interfaces_);
}

std::optional<std::vector<uint8_t>> UDPLink::read(int32_t timeoutMs) {
  auto now = Clock::now();
  if (secondsBetween(lastUSBCheck_, now) > usbCheckInterval) {
    lastUSBCheck_ = now;
    for (const auto& candidate : environment_.serialCandidates()) {
      if (!knownUSB_.contains(candidate)) {
        return std::nullopt;  // a new serial device: let the reader try it
      }
    }
  }
  if (secondsBetween(lastData_, now) > silenceTimeout_) {
    return std::nullopt;
  }

  pollfd fds[3] = {{fd_, POLLIN, 0}};
  nfds_t count = 1;
  for (int fd : {environment_.wakeFd, environment_.devicesFd}) {
    if (fd >= 0) {
      fds[count++] = pollfd{fd, POLLIN, 0};
    }
  }
  int ready = ::poll(fds, count, std::max(timeoutMs, 0));
  if (ready < 0) {
    if (errno == EINTR) {
      return std::vector<uint8_t>{};
    }
    return std::nullopt;
  }
  if (!(fds[0].revents & POLLIN)) {
    return std::vector<uint8_t>{};
  }

  std::vector<uint8_t> result;
  uint8_t buffer[datagramBuffer];
  for (size_t received = 0;
       received < maxDatagramsPerRead && result.size() + datagramBuffer <= maxBytesPerRead;
       ++received) {
    sockaddr_in source{};
    socklen_t length = sizeof source;
    ssize_t n =
        ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&source), &length);
    if (n < 1) {
      break;
    }
    uint32_t from = ntohl(source.sin_addr.s_addr);
    if (!sender_) {
      if (source.sin_family != AF_INET || !permits(from)) {
        continue;
      }
      sender_ = dottedIPv4(from);
      senderAddress_ = from;
    }
    if (from != senderAddress_) {
      continue;
    }
    result.insert(result.end(), buffer, buffer + n);
  }
  if (!result.empty()) {
    lastData_ = Clock::now();
  }
  return result;
}

std::optional<std::pair<std::string, std::string>> UDPLink::localIPv4Interface() {
  return preferredIPv4(listIPv4Interfaces());
}

}  // namespace oskavel

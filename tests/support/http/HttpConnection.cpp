/*
 * Moves the bytes of one accepted socket to and from httplib. Each system call that reads or
 * writes is preceded by a poll on both the socket and the wake descriptor. Input passes through a
 * small buffer, and what the caller takes from it is also appended to the record of the request.
 * The descriptor stays open here; whoever made the object closes it.
 */
#include "support/http/HttpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace oskavel::test {

namespace {

// As long as a client may take between two bytes of one request or reply.
constexpr int timeoutMs = 5000;

void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0) {
    return;
  }
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(address.sin_port);
}

}  // namespace

bool HttpConnection::wait(short events) const {
  pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
  for (;;) {
    int n = ::poll(fds, 2, timeoutMs);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A time-out, a poll error and a stop all give false, and a stop wins even when the socket is
    // ready too. A hang-up counts as ready, so the next recv or send reports it.
    return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
  }
}

bool HttpConnection::is_readable() const {
  // Buffered bytes have already left the socket, so poll would not report them.
  return begin_ < end_ || wait(POLLIN);
}

bool HttpConnection::is_writable() const {
  return wait(POLLOUT);
}

ssize_t HttpConnection::read(char* ptr, size_t size) {
  if (begin_ == end_) {
    if (!wait(POLLIN)) {
      return -1;
    }
    ssize_t n;
    do {
      n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      return n;
    }
    begin_ = 0;
    end_ = static_cast<size_t>(n);
  }
  size_t count = std::min(size, end_ - begin_);
  std::memcpy(ptr, buffer_.data() + begin_, count);
  received_.append(ptr, count);
  begin_ += count;
  return static_cast<ssize_t>(count);
}

ssize_t HttpConnection::write(const char* ptr, size_t size) {
  if (!wait(POLLOUT)) {
    return -1;
  }
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, a write after drop() would raise SIGPIPE, which by default ends the
    // program.
    n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n;
}

void HttpConnection::get_remote_ip_and_port(std::string& ip, int& port) const {
  addressOf(fd_, true, ip, port);
}

void HttpConnection::get_local_ip_and_port(std::string& ip, int& port) const {
  addressOf(fd_, false, ip, port);
}

void HttpConnection::drop() {
  ::shutdown(fd_, SHUT_RDWR);
}

}  // namespace oskavel::test

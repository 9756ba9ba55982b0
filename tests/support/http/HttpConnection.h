#pragma once

#include <httplib.h>

#include <array>
#include <string>

namespace oskavel::test {

// One accepted connection of a LocalHttpServer, as the byte stream cpp-httplib reads
// a request from and writes the reply to. Every wait also watches `wakeFd`, which
// turns readable when the server stops, so a stop never waits for a silent client.
// Keeps the bytes of the request read so far: httplib's header map forgets the order
// the headers came in.
class HttpConnection final : public httplib::Stream {
 public:
  HttpConnection(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return fd_; }

  // The request's bytes as read so far: request line, headers and what of the body
  // httplib has taken.
  const std::string& received() const { return received_; }
  // Closes both directions at once: the client sees the connection end unanswered.
  void drop();

 private:
  // Waits up to the time-out for `events` on the socket; false when the server stops.
  bool wait(short events) const;

  int fd_;
  int wakeFd_;
  std::array<char, 4096> buffer_{};
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string received_;
};

}  // namespace oskavel::test

#pragma once

#include <cstdint>

namespace oskavel {

// A port of this test's own on 127.0.0.1, for code under test that must be told a port
// (the whole application's game bridge and chair listener), held until the object goes.
// It lies below the system's ephemeral range, so the kernel never hands it to another
// socket, and it is claimed with an abstract socket named for it, so no other test on
// this machine (another checkout's run included) takes it at the same time. Nothing is
// bound to the port itself: the code under test binds it.
class ReservedPort {
 public:
  enum class Protocol { tcp, udp };

  // Throws std::system_error when no port can be claimed.
  explicit ReservedPort(Protocol protocol);
  ~ReservedPort();
  ReservedPort(const ReservedPort&) = delete;
  ReservedPort& operator=(const ReservedPort&) = delete;

  uint16_t port() const { return port_; }

 private:
  int claim_ = -1;
  uint16_t port_ = 0;
};

}  // namespace oskavel

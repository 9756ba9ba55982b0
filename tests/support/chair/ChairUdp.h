#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Bytes.h"

namespace oskavel {

// The chair's Wi-Fi stream: datagrams from a socket bound to 127.0.0.1 (an ephemeral
// port) to this computer's listening port. Pair it with ChairEmulator::takeRecords() to
// send one record per datagram, or `send` any batch.
class ChairUdp {
 public:
  // Throws std::system_error when the socket cannot be made.
  explicit ChairUdp(uint16_t port, const std::string& host = "127.0.0.1");
  ~ChairUdp();
  ChairUdp(const ChairUdp&) = delete;
  ChairUdp& operator=(const ChairUdp&) = delete;

  // Returns whether the whole datagram went out.
  bool send(const Bytes& datagram);
  void sendRecords(const std::vector<Bytes>& records);
  uint16_t localPort() const;

 private:
  int fd_ = -1;
};

}  // namespace oskavel

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chair/link/ChairLink.h"
#include "chair/link/IPv4Interfaces.h"

namespace oskavel {

// What a Wi-Fi link consults besides its socket; empty functions mean the
// machine's own.
struct UDPLinkEnvironment {
  std::function<std::vector<std::string>()> serialCandidates;
  std::function<std::vector<IPv4Interface>()> interfaces;
  int wakeFd = -1;  // a read returns (empty) as soon as this polls readable
  // The same for the serial-device watch (SerialDeviceWatch), so that the reader
  // sees a new device at once; the reader takes the watch's changes itself.
  int devicesFd = -1;
};

// The chair's Wi-Fi stream: UDP datagrams to this machine, from one sender. Only
// a sender on loopback or on a directly attached subnet is heard, so that no host
// further away can move the pointer or press keys.
class UDPLink final : public ChairLink {
 public:
  static constexpr uint16_t defaultPort = 3000;
  // What one read takes from the socket at most: a flood that keeps the socket full
  // cannot hold the reader in one read, nor make it gather without end.
  static constexpr size_t maxDatagramsPerRead = 256;
  static constexpr size_t maxBytesPerRead = size_t{1} << 20;

  using Environment = UDPLinkEnvironment;

  // Binds a UDP socket on all addresses at `port` (0: any free port); nothing when
  // the socket cannot be made or bound.
  static std::unique_ptr<UDPLink> open(uint16_t port, std::set<std::string> knownUSB,
                                       double silenceTimeout = 10.0, Environment environment = {});
  ~UDPLink() override;
  UDPLink(const UDPLink&) = delete;
  UDPLink& operator=(const UDPLink&) = delete;

  // "Wi-Fi", or "Wi-Fi (address)" once a sender was heard.
  std::string path() const override;
  bool isWireless() const override { return true; }
  // The sender's queued datagrams, as many as are there up to `maxDatagramsPerRead`
  // datagrams received (anyone's) or `maxBytesPerRead` bytes; the rest wait for the
  // next read. Ends (none) after `silenceTimeout` without its data, or when a serial
  // candidate that was not known appears.
  std::optional<std::vector<uint8_t>> read(int32_t timeoutMs) override;
  // Commands reach the chair only over USB.
  void write(const std::vector<uint8_t>&) override {}

  // The search's socket becomes the chair's link, the sender heard so far kept: from
  // now on it ends after `silenceTimeout` without that sender's data, or when a serial
  // candidate not in `knownUSB` appears.
  void relink(std::set<std::string> knownUSB, double silenceTimeout);

  const std::optional<std::string>& sender() const { return sender_; }
  uint16_t boundPort() const { return boundPort_; }
  int fd() const { return fd_; }

  // The machine's preferred IPv4 interface (name, address).
  static std::optional<std::pair<std::string, std::string>> localIPv4Interface();

 private:
  using Clock = std::chrono::steady_clock;

  UDPLink(int fd, uint16_t boundPort, std::set<std::string> knownUSB, double silenceTimeout,
          Environment environment);
  bool permits(uint32_t source);

  int fd_ = -1;
  uint16_t boundPort_ = 0;
  std::set<std::string> knownUSB_;
  double silenceTimeout_ = 10.0;
  Environment environment_;
  Clock::time_point lastData_;
  Clock::time_point lastUSBCheck_;
  std::optional<std::string> sender_;
  uint32_t senderAddress_ = 0;
  std::vector<IPv4Interface> interfaces_;
  std::optional<Clock::time_point> interfacesRead_;
};

}  // namespace oskavel

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/InterfaceWatch.h"
#include "platform/WifiInfo.h"

namespace oskavel {

// Which network this computer is on, for the Wi-Fi tab: whether its preferred IPv4
// interface (the one the chair's Wi-Fi set-up gives the chair) is its Wi-Fi
// interface, and if so the network's name. Never waits: the preferred interface is
// read (or kept until the kernel tells of a change), and the Wi-Fi facts answer from
// what they know and tell of a change.
//
// Linux asks no permission to read a network's name, so there is nothing to ask for
// and nothing denied, and the permission never changes.
class MacNetwork {
 public:
  // The preferred IPv4 interface: its name and dotted address.
  struct Interface {
    std::string name;
    std::string ip;
    bool operator==(const Interface&) const = default;
  };
  using PreferredInterface = std::function<std::optional<Interface>()>;

  struct Link {
    enum class Kind { wifi, wired, none };
    Kind kind = Kind::none;
    std::optional<std::string> name;  // `wifi` only: the network's name, when known
    std::string ip;                   // `wifi` and `wired`: the preferred address

    static Link wifi(std::optional<std::string> name, std::string ip) {
      return {Kind::wifi, std::move(name), std::move(ip)};
    }
    static Link wired(std::string ip) { return {Kind::wired, std::nullopt, std::move(ip)}; }
    static Link none() { return {}; }
    bool operator==(const Link&) const = default;
  };

  // Follows the Wi-Fi facts' changes until it goes.
  MacNetwork(WifiInfo& wifi, PreferredInterface preferred);
  ~MacNetwork();
  MacNetwork(const MacNetwork&) = delete;
  MacNetwork& operator=(const MacNetwork&) = delete;

  // The preferred IPv4 interface as the chair's transports choose it.
  static std::optional<Interface> transportsChoice();
  // The same, read once and kept until `watch` sees a change (read at every ask
  // when it follows none). Asked on the thread the watch counts on.
  static PreferredInterface transportsChoiceUntilChange(const InterfaceWatch* watch);

  // The current link: `none` without a usable IPv4 interface, `wifi` when the
  // preferred interface is a Wi-Fi one, `wired` otherwise.
  Link link() const;

  bool canAskForName() const { return false; }
  bool nameDenied() const { return false; }
  void askForName() {}
  // Run on the main thread when `link` may answer otherwise than before: on Linux,
  // when the Wi-Fi facts learnt something new (there is no permission to change).
  std::function<void()> onChange;

 private:
  WifiInfo& wifi_;
  PreferredInterface preferred_;
};

}  // namespace oskavel

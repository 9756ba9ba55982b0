#include "chair/wifi/MacNetwork.h"

#include "chair/link/UDPLink.h"
#include "platform/linux/NetworkManagerWifiInfo.h"

namespace oskavel {

MacNetwork& MacNetwork::shared() {
  static NetworkManagerWifiInfo wifi;
  static MacNetwork network(wifi, []() -> std::optional<Interface> {
    auto chosen = UDPLink::localIPv4Interface();
    if (!chosen) {
      return std::nullopt;
    }
    return Interface{chosen->first, chosen->second};
  });
  return network;
}

MacNetwork::Link MacNetwork::link() const {
  std::optional<Interface> chosen = preferred_ ? preferred_() : std::nullopt;
  if (!chosen) {
    return Link::none();
  }
  if (auto wireless = wifi_.wireless(chosen->name)) {
    return Link::wifi(wireless->networkName, chosen->ip);
  }
  return Link::wired(chosen->ip);
}

}  // namespace oskavel

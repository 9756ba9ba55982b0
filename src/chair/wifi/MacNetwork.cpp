/*
 * Works out the current link by asking for the preferred interface and then whether that interface
 * is wireless, and holds the process-wide instance.
 */
#include "chair/wifi/MacNetwork.h"

#include "chair/link/UDPLink.h"
#include "platform/SharedInstance.h"

namespace oskavel {

namespace {

SharedInstance<MacNetwork> sharedNetwork("MacNetwork");

}  // namespace

std::optional<MacNetwork::Interface> MacNetwork::transportsChoice() {
  auto chosen = UDPLink::localIPv4Interface();
  if (!chosen) {
    return std::nullopt;
  }
  return Interface{chosen->first, chosen->second};
}

void MacNetwork::installShared(std::unique_ptr<MacNetwork> network) {
  sharedNetwork.install(std::move(network));
}

MacNetwork& MacNetwork::shared() {
  return sharedNetwork.get();
}

MacNetwork::Link MacNetwork::link() const {
  // An empty function counts as no interface; calling it would throw.
  std::optional<Interface> chosen = preferred_ ? preferred_() : std::nullopt;
  if (!chosen) {
    return Link::none();
  }
  // The wireless lookup decides only the kind and name; the address comes from the chosen
  // interface either way.
  if (auto wireless = wifi_.wireless(chosen->name)) {
    return Link::wifi(wireless->networkName, chosen->ip);
  }
  return Link::wired(chosen->ip);
}

}  // namespace oskavel

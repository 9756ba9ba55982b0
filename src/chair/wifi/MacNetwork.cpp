#include "chair/wifi/MacNetwork.h"

#include <memory>

#include "chair/link/UDPLink.h"
#include "platform/ReadUntilChange.h"

namespace oskavel {

MacNetwork::MacNetwork(WifiInfo& wifi, PreferredInterface preferred)
    : wifi_(wifi), preferred_(std::move(preferred)) {
  wifi_.onChange = [this] {
    if (onChange) {
      onChange();
    }
  };
}

MacNetwork::~MacNetwork() {
  wifi_.onChange = nullptr;
}

std::optional<MacNetwork::Interface> MacNetwork::transportsChoice() {
  auto chosen = UDPLink::localIPv4Interface();
  if (!chosen) {
    return std::nullopt;
  }
  return Interface{chosen->first, chosen->second};
}

MacNetwork::PreferredInterface MacNetwork::transportsChoiceUntilChange(
    const InterfaceWatch* watch) {
  auto kept = std::make_shared<ReadUntilChange<std::optional<Interface>>>(watch, transportsChoice);
  return [kept] { return kept->get(); };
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

/*
 * Classifies the preferred interface as none, Wi-Fi or wired; an interface for which no wireless
 * details are found counts as wired.
 */
#include "chair/MacNetwork.h"

namespace oskavel {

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

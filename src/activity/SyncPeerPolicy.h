#pragma once

#include <QHostAddress>

namespace oskavel {

// Which peers may talk to the phone sync server: only this computer and the local
// network (loopback, private IPv4 ranges, link-local, IPv6 unique-local), never an
// address routed from outside.
struct SyncPeerPolicy {
  static bool allows(const QHostAddress& peer);
};

}  // namespace oskavel

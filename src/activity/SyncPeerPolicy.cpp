/*
 * Judges a peer by its address range alone, first reducing IPv4-mapped IPv6 addresses to plain
 * IPv4 so that both spellings get the same answer.
 */
#include "activity/SyncPeerPolicy.h"

#include <utility>

namespace oskavel {

bool SyncPeerPolicy::allows(const QHostAddress& address) {
  QHostAddress peer = address;
  bool mapped = false;
  const quint32 v4 = peer.toIPv4Address(&mapped);  // also unwraps ::ffff:a.b.c.d
  if (mapped) {
    peer = QHostAddress(v4);
  }
  if (peer.isLoopback() || peer.isLinkLocal() || peer.isUniqueLocalUnicast()) {
    return true;
  }
  if (peer.protocol() == QAbstractSocket::IPv4Protocol) {
    static const std::pair<QHostAddress, int> privateRanges[] = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
    };
    for (const auto& range : privateRanges) {
      if (peer.isInSubnet(range)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace oskavel

/*
 * Checks which peer addresses the sync server's policy admits, with cases on both sides of the
 * range borders.
 */
#include "activity/SyncPeerPolicy.h"

#include <gtest/gtest.h>

namespace oskavel {
namespace {

// The 172 range runs from 172.16 to 172.31, so 172.15 and 172.32 are refused. An IPv4 address
// mapped into IPv6 is judged by the IPv4 address inside it.
TEST(SyncPeerPolicyTest, OnlyLocalNetworkPeersAreAdmitted) {
  struct Case {
    const char* address;
    bool allowed;
  } cases[] = {
      {"127.0.0.1", true},       {"127.8.9.10", true},      {"::1", true},
      {"10.1.2.3", true},        {"172.16.0.1", true},      {"172.31.255.254", true},
      {"172.32.0.1", false},     {"172.15.255.255", false}, {"192.168.1.20", true},
      {"192.169.0.1", false},    {"169.254.10.10", true},   {"fe80::1", true},
      {"fd12:3456::1", true},    {"fc00::1", true},         {"8.8.8.8", false},
      {"100.64.0.1", false},     {"2001:db8::1", false},    {"::ffff:192.168.0.5", true},
      {"::ffff:8.8.4.4", false}, {"0.0.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SyncPeerPolicy::allows(QHostAddress(QString::fromLatin1(c.address))), c.allowed)
        << c.address;
  }
}

}  // namespace
}  // namespace oskavel

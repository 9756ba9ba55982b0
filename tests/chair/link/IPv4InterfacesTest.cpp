#include "chair/link/IPv4Interfaces.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace oskavel {
namespace {

// The address must be valid, since the parsed optional is dereferenced unchecked.
IPv4Interface iface(const std::string& name, const std::string& ip, int prefix = 24,
                    bool running = true) {
  IPv4Interface item;
  item.name = name;
  item.address = *parseIPv4(ip);
  // A prefix of 24 shifts by 8 and gives 255.255.255.0. Zero is handled apart because shifting a
  // 32-bit value by 32 is undefined.
  item.netmask = prefix == 0 ? 0 : ~uint32_t{0} << (32 - prefix);
  item.up = true;
  item.running = running;
  item.loopback = name == "lo";
  return item;
}

TEST(PrivateIPv4, RangesAndTextRule) {
  // The 172 entries sit on both edges of the private block, 16 to 31. "10.x.0.0.1" passes with
  // four numeric parts beside the x, while "10.0.0.1.5" has five and fails.
  struct Case {
    const char* text;
    bool isPrivate;
  } cases[] = {
      {"10.0.0.1", true},
      {"172.16.0.1", true},
      {"172.31.255.255", true},
      {"172.15.0.1", false},
      {"172.32.0.1", false},
      {"192.168.1.5", true},
      {"192.169.1.5", false},
      {"169.254.3.4", false},
      {"100.64.0.1", false},
      {"8.8.4.4", false},
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"10.x.0.0.1", true},
      {"", false},
      {"?", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isPrivateIPv4(c.text), c.isPrivate) << c.text;
  }
}

TEST(PreferredIPv4, OrderOfChoice) {
  using Pick = std::optional<std::pair<std::string, std::string>>;
  // Loopback and idle interfaces drop out first; then a private address counts before a familiar
  // name, and the platform's order settles ties. A non-private address is still taken when nothing
  // better is left.
  struct Case {
    const char* what;
    std::vector<IPv4Interface> interfaces;
    Pick expected;
  } cases[] = {
      {"both private and wired: the platform's first",
       {iface("enp3s0", "192.168.1.5"), iface("eno7", "10.0.0.2")},
       Pick{{"enp3s0", "192.168.1.5"}}},
      {"a private address weighs more than the name",
       {iface("eth0", "8.8.4.4"), iface("tun3", "10.8.0.2")},
       Pick{{"tun3", "10.8.0.2"}}},
      {"among private ones a wired or wireless name first",
       {iface("virbr1", "192.168.122.1"), iface("wlp2s0", "192.168.1.20")},
       Pick{{"wlp2s0", "192.168.1.20"}}},
      {"an idle bridge is skipped",
       {iface("docker0", "172.17.0.1", 16, false), iface("wwan0", "100.70.1.2")},
       Pick{{"wwan0", "100.70.1.2"}}},
      {"only loopback: none", {iface("lo", "127.0.0.1", 8)}, std::nullopt},
      {"nothing at all: none", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preferredIPv4(c.interfaces), c.expected) << c.what;
  }
}

TEST(LocalSender, LoopbackAndAttachedSubnetsOnly) {
  std::vector<IPv4Interface> interfaces = {
      iface("lo", "127.0.0.1", 8), iface("wlp2s0", "192.168.1.20", 24),
      iface("tun0", "10.8.0.2", 32), iface("odd", "1.2.3.4", 0)};
  IPv4Interface down = iface("eth1", "172.20.0.5", 16);
  down.up = false;
  interfaces.push_back(down);
  struct Case {
    const char* source;
    bool accepted;
  } cases[] = {
      {"127.0.0.1", true},     {"127.5.6.7", true},     {"192.168.1.42", true},
      {"192.168.1.255", true}, {"192.168.2.42", false}, {"10.8.0.2", true},
      {"10.8.0.1", false},     {"172.20.0.9", false},   {"8.8.8.8", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isLocalSender(*parseIPv4(c.source), interfaces), c.accepted) << c.source;
  }
}

TEST(IPv4Text, DottedTextRoundTrips) {
  EXPECT_EQ(dottedIPv4(*parseIPv4("192.168.1.42")), "192.168.1.42");
  EXPECT_EQ(dottedIPv4(0x7F000001), "127.0.0.1");
  EXPECT_FALSE(parseIPv4("192.168.1").has_value());
  EXPECT_FALSE(parseIPv4("example").has_value());
}

// Runs on the real interface list, so it needs a machine with loopback configured.
TEST(IPv4Interfaces, TheMachineListsItsLoopback) {
  bool sawLoopback = false;
  for (const auto& item : listIPv4Interfaces()) {
    sawLoopback = sawLoopback || (item.loopback && item.address == 0x7F000001);
  }
  EXPECT_TRUE(sawLoopback);
}

}  // namespace
}  // namespace oskavel

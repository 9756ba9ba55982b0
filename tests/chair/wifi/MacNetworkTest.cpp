/*
 * Drives a MacNetwork from two inputs the tests own, the Wi-Fi facts and a callable that picks the
 * preferred interface, and checks whether link() comes out as wifi, wired or none. The inputs live
 * outside the network, so a test can change them between reads and look at the next link or at the
 * onChange count. The last test passes in the transports' own choice and compares the result with
 * what UDPLink reports on the running machine.
 */
#include "chair/wifi/MacNetwork.h"

#include <gtest/gtest.h>

#include "chair/link/UDPLink.h"
#include "support/platform/FixedWifiInfo.h"

namespace oskavel {
namespace {

using Interface = MacNetwork::Interface;
using Link = MacNetwork::Link;

TEST(MacNetwork, LinkFollowsWhetherThePreferredInterfaceIsWifi) {
  FixedWifiInfo wifi;
  wifi.setWireless("wlan0", "Home Café");
  wifi.setWireless("wlp3s0", std::nullopt);  // Wi-Fi whose name cannot be read
  const struct {
    const char* what;
    std::optional<Interface> preferred;
    Link expected;
  } cases[] = {
      {"on Wi-Fi with a readable name", Interface{"wlan0", "192.168.1.37"},
       Link::wifi("Home Café", "192.168.1.37")},
      {"on Wi-Fi without the name", Interface{"wlp3s0", "10.0.0.8"},
       Link::wifi(std::nullopt, "10.0.0.8")},
      // Ethernet on a private address wins the choice over Wi-Fi on a public one.
      {"Ethernet preferred while Wi-Fi is up", Interface{"eth0", "192.168.1.20"},
       Link::wired("192.168.1.20")},
      {"a tunnel", Interface{"tun0", "10.8.0.2"}, Link::wired("10.8.0.2")},
      {"no usable IPv4 interface", std::nullopt, Link::none()},
  };
  for (const auto& c : cases) {
    MacNetwork network(wifi, [&] { return c.preferred; });
    EXPECT_EQ(network.link(), c.expected) << c.what;
  }
}

TEST(MacNetwork, EachReadAsksAgain) {
  FixedWifiInfo wifi;
  // The lambda captures this variable by reference, so the reset further down reaches the network
  // without building a new one.
  std::optional<Interface> preferred = Interface{"wlan0", "192.168.1.37"};
  MacNetwork network(wifi, [&] { return preferred; });
  // The facts hold no entry for wlan0 yet, so the name of the interface alone does not make the
  // link Wi-Fi.
  EXPECT_EQ(network.link(), Link::wired("192.168.1.37"));
  wifi.setWireless("wlan0", "Office");
  EXPECT_EQ(network.link(), Link::wifi("Office", "192.168.1.37"));
  preferred.reset();
  EXPECT_EQ(network.link(), Link::none());
}

TEST(MacNetwork, LinuxHasNoNamePermissionToAskForOrDeny) {
  FixedWifiInfo wifi;
  wifi.setWireless("wlan0", "Home");
  MacNetwork network(wifi, [] { return std::optional<Interface>(Interface{"wlan0", "10.0.0.2"}); });
  int changes = 0;
  network.onChange = [&] { ++changes; };
  EXPECT_FALSE(network.canAskForName());
  EXPECT_FALSE(network.nameDenied());
  network.askForName();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(network.link(), Link::wifi("Home", "10.0.0.2"));  // the name is read regardless
}

TEST(MacNetwork, WhatTheWifiFactsLearnIsToldUntilItGoes) {
  FixedWifiInfo wifi;
  // Declared outside the block because onChange keeps a reference to it and the count is still
  // read after the network is destroyed.
  int changes = 0;
  {
    MacNetwork network(wifi, [] {
      return std::optional<Interface>(Interface{"wlan0", "10.0.0.2"});
    });
    network.onChange = [&] { ++changes; };
    EXPECT_EQ(network.link(), Link::wired("10.0.0.2"));
    wifi.setWireless("wlan0", "Home");  // the facts' late answer
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(network.link(), Link::wifi("Home", "10.0.0.2"));
  }
  // The facts outlive the network here; a registration left behind would call into a destroyed
  // object.
  wifi.remove("wlan0");
  EXPECT_EQ(changes, 1) << "a network that is gone is not told";
}

TEST(MacNetwork, OnTheTransportsChoiceItAnswersWithThisMachinesPreferredAddress) {
  FixedWifiInfo wifi;
  MacNetwork network(wifi, MacNetwork::transportsChoice);

  // Whatever this machine's network is, the link carries the transports' choice.
  auto chosen = UDPLink::localIPv4Interface();
  Link link = network.link();
  if (!chosen) {
    EXPECT_EQ(link, Link::none());
  } else {
    EXPECT_NE(link.kind, Link::Kind::none);
    EXPECT_EQ(link.ip, chosen->second);
  }
}

}  // namespace
}  // namespace oskavel

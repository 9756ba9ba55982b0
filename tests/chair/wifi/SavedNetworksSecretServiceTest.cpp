/*
 * Runs SavedNetworks against a real secret service on a private bus, so the items of the user's
 * own session stay untouched. The order matters: the bus is started, made the session bus, and
 * given its daemon before the keychain is used.
 */
#include <gtest/gtest.h>

#include "chair/wifi/SavedNetworks.h"
#include "platform/linux/QtKeychainBackend.h"
#include "support/common/Installed.h"
#include "support/dbus/PrivateBus.h"
#include "support/secretservice/SecretServiceDaemon.h"

namespace oskavel {
namespace {

TEST(SavedNetworksInSecretService, SavesReplacesListsAndForgetsRealItems) {
  PrivateBus bus(PrivateBus::Activation::none);
  // A machine without the needed programs skips the test instead of failing it.
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  SecretServiceDaemon::useAsSessionBus(bus);
  SecretServiceDaemon daemon(bus);
  OSKAVEL_SKIP_UNLESS_INSTALLED(daemon.running(),
                                "gnome-keyring-daemon could not be started on a private bus");
  QtKeychainBackend keychain;
  SavedNetworks saved(keychain);

  EXPECT_TRUE(saved.names().empty());
  EXPECT_TRUE(saved.save("first password", "Home"));
  // The second save replaces the first, so names lists Home once.
  EXPECT_TRUE(saved.save("second password", "Home"));
  EXPECT_TRUE(saved.save("pässwörd 1", "Café Wi-Fi"));
  EXPECT_EQ(saved.password("Home"), std::optional<std::string>("second password"));
  EXPECT_EQ(saved.password("Café Wi-Fi"), std::optional<std::string>("pässwörd 1"));
  EXPECT_EQ(saved.names(), (std::vector<std::string>{"Café Wi-Fi", "Home"}));

  saved.forget("Home");
  // Forgetting an unknown name must leave the other items alone.
  saved.forget("Never saved");
  EXPECT_EQ(saved.password("Home"), std::nullopt);
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Café Wi-Fi"});
}

}  // namespace
}  // namespace oskavel

/*
 * Runs SavedNetworks through QtKeychainBackend against a Secret Service session, taking the same
 * items through save, replace, list and forget.
 */
#include <gtest/gtest.h>

#include "chair/wifi/SavedNetworks.h"
#include "platform/linux/QtKeychainBackend.h"
#include "support/secretservice/SecretServiceSession.h"

namespace oskavel {
namespace {

TEST(SavedNetworksInSecretService, SavesReplacesListsAndForgetsRealItems) {
  SecretServiceSession secrets;
  secrets.start();
  // Everything below talks to the session, so none of it runs without one.
  if (!secrets.ready()) {
    return;
  }
  QtKeychainBackend keychain;
  SavedNetworks saved(keychain);

  EXPECT_TRUE(saved.names().empty());
  EXPECT_TRUE(saved.save("first password", "Home"));
  EXPECT_TRUE(saved.save("second password", "Home"));
  EXPECT_TRUE(saved.save("pässwörd 1", "Café Wi-Fi"));
  EXPECT_EQ(saved.password("Home"), std::optional<std::string>("second password"));
  EXPECT_EQ(saved.password("Café Wi-Fi"), std::optional<std::string>("pässwörd 1"));
  // Sorted by name rather than by time of saving, with one entry for Home despite its two saves.
  EXPECT_EQ(saved.names(), (std::vector<std::string>{"Café Wi-Fi", "Home"}));

  saved.forget("Home");
  saved.forget("Never saved");
  EXPECT_EQ(saved.password("Home"), std::nullopt);
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Café Wi-Fi"});
}

}  // namespace
}  // namespace oskavel

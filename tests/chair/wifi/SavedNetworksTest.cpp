/*
 * Exercises SavedNetworks over in-memory keychains: what it stores for a network, how it lists
 * names, and what it answers when the store fails or holds bytes that are not text. Tests reach
 * the store from both sides, through SavedNetworks and directly through the keychain, so they also
 * pin down the service, account and label of an item.
 */
#include "chair/wifi/SavedNetworks.h"

#include <gtest/gtest.h>

#include "support/platform/MemoryKeychain.h"

namespace oskavel {
namespace {

// A store whose writes fail while deletes still work: a locked keyring, a full disk.
class WriteFailingKeychain : public MemoryKeychain {
 public:
  // Can be flipped in mid-test, so an item is first saved normally and then meets a failing write.
  bool failWrites = false;
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data) override {
    // Returns before reaching the base class, so a refused write leaves the stored item as it was.
    return failWrites ? KeychainStatus::notAvailable
                      : MemoryKeychain::update(service, account, data);
  }
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data, const std::string& label,
                     const std::string& description) override {
    return failWrites ? KeychainStatus::notAvailable
                      : MemoryKeychain::add(service, account, data, label, description);
  }
};

TEST(SavedNetworks, NothingSavedReadsAsNoPasswordAndNoNames) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  EXPECT_EQ(saved.password("Home"), std::nullopt);
  EXPECT_TRUE(saved.names().empty());
  saved.forget("Home");  // forgetting what was never saved does nothing
  EXPECT_TRUE(saved.names().empty());
}

TEST(SavedNetworks, SavingAgainLeavesOneItemWithTheNewPasswordAndItsLabel) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  EXPECT_TRUE(saved.save("first password", "Home"));
  EXPECT_TRUE(saved.save("second password", "Home"));
  EXPECT_EQ(saved.password("Home"), std::optional<std::string>("second password"));
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Home"});
  // The network name is the account under one fixed service; changing either string would leave
  // passwords saved earlier out of reach.
  auto item = keychain.item("Oskavel Wi-Fi", "Home");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->label, "Oskavel Wi-Fi: Home");
  EXPECT_EQ(item->data, "second password");
}

TEST(SavedNetworks, NamesAreStoredUnchangedAndListedInPlainTextOrder) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  const std::vector<std::pair<std::string, std::string>> networks = {
      {"zebra", "p-zebra"},          {"Zürich Café", "p-zürich"}, {" leading space", "p-space"},
      {"Apple,\"quoted\"", "p-odd"}, {"apple", "p-apple"},        {"Été 🏠", "p-emoji"},
  };
  for (const auto& [name, password] : networks) {
    ASSERT_TRUE(saved.save(password, name)) << name;
  }
  // Order goes by character value, not by the rules of a language: space, then capitals, then
  // small letters, then É. So \"Zürich Café\" comes before \"apple\", as Z (0x5A) is less than a
  // (0x61).
  EXPECT_EQ(saved.names(), (std::vector<std::string>{" leading space", "Apple,\"quoted\"",
                                                     "Zürich Café", "apple", "zebra", "Été 🏠"}));
  for (const auto& [name, password] : networks) {
    EXPECT_EQ(saved.password(name), std::optional<std::string>(password)) << name;
  }
}

TEST(SavedNetworks, ForgetDeletesOnlyThatNetwork) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  ASSERT_TRUE(saved.save("p1", "Home"));
  ASSERT_TRUE(saved.save("p2", "Office"));
  saved.forget("Home");
  EXPECT_EQ(saved.password("Home"), std::nullopt);
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Office"});
}

TEST(SavedNetworks, AFailedSaveKeepsThePasswordThatWasThere) {
  WriteFailingKeychain keychain;
  SavedNetworks saved(keychain);
  ASSERT_TRUE(saved.save("old password", "Home"));
  keychain.failWrites = true;
  // Deletes still work in this store, so a save that deleted the old item before adding the new
  // one would lose \"old password\" here.
  EXPECT_FALSE(saved.save("new password", "Home"));
  EXPECT_FALSE(saved.save("other", "Office"));
  keychain.failWrites = false;
  EXPECT_EQ(saved.password("Home"), std::optional<std::string>("old password"));
  EXPECT_EQ(saved.names(), std::vector<std::string>{"Home"});
}

TEST(SavedNetworks, AStoreThatFailsReadsAsNothingSaved) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  ASSERT_TRUE(saved.save("p1", "Home"));
  // From here a failed read looks the same to the caller as an empty store; only save() reports
  // the failure, by returning false.
  keychain.failWith(KeychainStatus::notAvailable);
  EXPECT_EQ(saved.password("Home"), std::nullopt);
  EXPECT_TRUE(saved.names().empty());
  EXPECT_FALSE(saved.save("p2", "Home"));
}

TEST(SavedNetworks, BytesThatAreNotUtf8TextAreNotAPasswordOrAName) {
  MemoryKeychain keychain;
  SavedNetworks saved(keychain);
  // Items go in through the keychain itself to get past save(). In UTF-8, 0xE9 opens a three-byte
  // sequence, and here the data ends right after it.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Latin", "caf\xe9", "", ""), KeychainStatus::ok);
  // Has the bit pattern of a three-byte sequence but yields U+D800, a surrogate, which UTF-8 does
  // not allow.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Surrogate", "\xed\xa0\x80", "", ""), KeychainStatus::ok);
  // A two-byte spelling of \"/\", which fits in one byte; UTF-8 accepts only the shortest form.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Overlong", "\xc0\xaf", "", ""), KeychainStatus::ok);
  // The reverse case: the password is fine, but the byte 0xFF cannot occur in UTF-8, so the name
  // is left out of the list.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Bad \xff name", "fine", "", ""), KeychainStatus::ok);
  ASSERT_EQ(keychain.add("Other service", "Elsewhere", "fine", "", ""), KeychainStatus::ok);
  EXPECT_EQ(saved.password("Latin"), std::nullopt);
  EXPECT_EQ(saved.password("Surrogate"), std::nullopt);
  EXPECT_EQ(saved.password("Overlong"), std::nullopt);
  // Listing looks at names only, so the three networks with unreadable passwords still appear; the
  // item of the other service does not.
  EXPECT_EQ(saved.names(), (std::vector<std::string>{"Latin", "Overlong", "Surrogate"}));
}

}  // namespace
}  // namespace oskavel

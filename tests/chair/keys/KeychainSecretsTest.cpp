#include "chair/keys/KeychainSecrets.h"

#include <gtest/gtest.h>

#include "chair/keys/KeyStoreFixtures.h"
#include "support/platform/MemoryKeychain.h"

namespace oskavel {
namespace {

const std::string service = KeychainSecrets::defaultService;

TEST(KeychainSecrets, StoresOneItemPerChairWithLabelAndDescription) {
  auto keychain = std::make_shared<MemoryKeychain>();
  KeychainSecrets secrets(keychain);
  EXPECT_TRUE(secrets.loadAll().empty());
  secrets.set(pairNumber(1), "SER1");
  // Same serial as the line before, so the item is overwritten: SER1 must read back as pair 2, and
  // no second item may appear.
  secrets.set(pairNumber(2), "SER1");  // replaces
  secrets.set(pairNumber(3), "SER2");
  const auto item = keychain->item(service, "SER1");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->label, "Oskavel chair keys (SER1)");
  EXPECT_EQ(item->description, "Oskavel chair keys");
  EXPECT_EQ(nlohmann::json::parse(item->data).get<OskavelKeys>(), pairNumber(2));
  EXPECT_EQ(item->data.find(' '), std::string::npos) << "compact JSON";
  EXPECT_EQ(secrets.loadAll(),
            (std::map<std::string, OskavelKeys>{{"SER1", pairNumber(2)}, {"SER2", pairNumber(3)}}));
}

// An item that can't be decoded must not spoil the rest: loadAll leaves out BROKEN and still
// returns GOOD. OTHER holds a proper pair but belongs to another service, so it is not picked up
// either.
TEST(KeychainSecrets, ItemThatIsNotAPairIsSkippedAndRemoveOfNothingSucceeds) {
  auto keychain = std::make_shared<MemoryKeychain>();
  KeychainSecrets secrets(keychain);
  keychain->add(service, "BROKEN", "not json", "", "");
  keychain->add("another.service", "OTHER", nlohmann::json(pairNumber(1)).dump(), "", "");
  secrets.set(pairNumber(4), "GOOD");
  EXPECT_EQ(secrets.get("BROKEN"), std::nullopt);
  EXPECT_EQ(secrets.loadAll(), (std::map<std::string, OskavelKeys>{{"GOOD", pairNumber(4)}}));
  EXPECT_NO_THROW(secrets.remove("NOBODY"));
  secrets.remove("GOOD");
  EXPECT_FALSE(keychain->item(service, "GOOD"));
}

TEST(KeychainSecrets, FailuresCarryStatusActionAndText) {
  auto keychain = std::make_shared<MemoryKeychain>();
  KeychainSecrets secrets(keychain);
  struct Case {
    KeychainStatus status;
    // Stored as a callable because the call may run only after the loop has set the keychain's
    // error. The references it captures stay valid, since the cases live in the same function.
    std::function<void()> call;
    std::string action;
    std::string text;
  } cases[] = {
      {KeychainStatus::busy, [&] { secrets.loadAll(); }, "read",
       "Couldn't read the Oskavel keys in the keyring: error busy"},
      {KeychainStatus::denied, [&] { secrets.set(pairNumber(1), "A"); }, "save",
       "Couldn't save the Oskavel keys in the keyring: error denied"},
      {KeychainStatus::failed, [&] { secrets.remove("A"); }, "delete",
       "Couldn't delete the Oskavel keys in the keyring: error failed"},
      {KeychainStatus::notAvailable, [&] { secrets.get("A"); }, "read",
       "Couldn't read the Oskavel keys in the keyring: No secret service is available."},
  };
  for (const auto& c : cases) {
    // Set before the call, replacing the previous case's status. The action in the error depends
    // on the method, so get and loadAll both report "read", whereas the end of the text depends on
    // the status.
    keychain->failWith(c.status);
    try {
      c.call();
      ADD_FAILURE() << "no failure for " << c.action;
    } catch (const KeychainSecrets::Failure& failure) {
      EXPECT_EQ(failure.status(), c.status);
      EXPECT_EQ(failure.action(), c.action);
      EXPECT_EQ(std::string(failure.what()), c.text);
    }
  }
}

}  // namespace
}  // namespace oskavel

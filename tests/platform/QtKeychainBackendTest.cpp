#include "platform/linux/QtKeychainBackend.h"

#include <gtest/gtest.h>
#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"
#include "support/secretservice/SecretServiceSession.h"

namespace oskavel {
namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class RealSecretService : public ::testing::Test {
 protected:
  void SetUp() override { secrets.start(); }

  // Deletes an item behind the backend's back, as another program could.
  static void deleteDirectly(const std::string& service, const std::string& account) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromStdString(service));
    job->setKey(QString::fromStdString(account));
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
  }

  SecretServiceSession secrets;
  QtKeychainBackend keychain;
};

TEST_F(RealSecretService, ItemsAreAddedFoundReplacedAndRemovedWithTheInterfaceStatuses) {
  const std::string binary("pa\0ss\xff\xfe word", 13);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notFound);
  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "x"), KeychainStatus::notFound);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notFound);

  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", binary, "Oskavel Wi-Fi: Home", ""),
            KeychainStatus::ok);
  auto found = keychain.find("Oskavel Wi-Fi", "Home");
  EXPECT_EQ(found.status, KeychainStatus::ok);
  EXPECT_EQ(found.value, binary);

  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", "other", "", ""), KeychainStatus::duplicate);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").value, binary);

  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "second password"), KeychainStatus::ok);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").value, "second password");

  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::ok);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notFound);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notFound);
}

TEST_F(RealSecretService, AccountsListsExactlyTheItemsOfItsService) {
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").status, KeychainStatus::notFound);
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Café Wi-Fi", "p1", "", ""), KeychainStatus::ok);
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", " spaced name ", "p2", "", ""), KeychainStatus::ok);
  ASSERT_EQ(keychain.add("ch.oskavel.account", "session", "token", "", ""), KeychainStatus::ok);

  auto listed = keychain.accounts("Oskavel Wi-Fi");
  EXPECT_EQ(listed.status, KeychainStatus::ok);
  EXPECT_EQ(sorted(listed.value), (std::vector<std::string>{" spaced name ", "Café Wi-Fi"}));
  EXPECT_EQ(keychain.accounts("ch.oskavel.account").value, std::vector<std::string>{"session"});

  ASSERT_EQ(keychain.remove("Oskavel Wi-Fi", "Café Wi-Fi"), KeychainStatus::ok);
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").value, std::vector<std::string>{" spaced name "});
  ASSERT_EQ(keychain.remove("Oskavel Wi-Fi", " spaced name "), KeychainStatus::ok);
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").status, KeychainStatus::notFound);
}

TEST_F(RealSecretService, AccountsLeavesOutItemsDeletedByAnotherProgram) {
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Kept", "p1", "", ""), KeychainStatus::ok);
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Gone", "p2", "", ""), KeychainStatus::ok);
  deleteDirectly("Oskavel Wi-Fi", "Gone");
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").value, std::vector<std::string>{"Kept"});
  // Adding it again lists it again.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Gone", "p3", "", ""), KeychainStatus::ok);
  EXPECT_EQ(sorted(keychain.accounts("Oskavel Wi-Fi").value),
            (std::vector<std::string>{"Gone", "Kept"}));
}

TEST_F(RealSecretService, CallsFromAnotherThreadRunOnTheApplicationThread) {
  std::atomic<bool> finished{false};
  Keychain::Result<std::string> found;
  KeychainStatus added = KeychainStatus::notAvailable;
  std::thread caller([&] {
    added = keychain.add("Oskavel Wi-Fi", "Office", "from a thread", "", "");
    found = keychain.find("Oskavel Wi-Fi", "Office");
    finished = true;
  });
  EXPECT_TRUE(spinUntil([&] { return finished.load(); }, 30000));
  caller.join();
  EXPECT_EQ(added, KeychainStatus::ok);
  EXPECT_EQ(found.status, KeychainStatus::ok);
  EXPECT_EQ(found.value, "from a thread");
}

TEST_F(RealSecretService, AChangeStartedWhileAnotherWaitsIsRefusedButReadsGoOn) {
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Existing", "p0", "", ""), KeychainStatus::ok);
  KeychainStatus nested = KeychainStatus::ok;
  Keychain::Result<std::string> nestedRead;
  // Timers fire inside the local event loop the outer change waits in.
  QTimer::singleShot(0, [&] {
    nested = keychain.add("Oskavel Wi-Fi", "Nested", "p1", "", "");
    nestedRead = keychain.find("Oskavel Wi-Fi", "Existing");
  });
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Outer", "p2", "", ""), KeychainStatus::ok);
  EXPECT_EQ(nested, KeychainStatus::busy);
  EXPECT_EQ(nestedRead.value, "p0");
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Nested").status, KeychainStatus::notFound);
  EXPECT_EQ(sorted(keychain.accounts("Oskavel Wi-Fi").value),
            (std::vector<std::string>{"Existing", "Outer"}));
}

TEST_F(RealSecretService, AThreadThatGaveUpWaitingLeavesNothingBehind) {
  QtKeychainBackend impatient(std::chrono::milliseconds(200));
  KeychainStatus added = KeychainStatus::ok;
  // The application's thread is busy joining, so it cannot take the work in time.
  std::thread caller([&] { added = impatient.add("Oskavel Wi-Fi", "Late", "p", "", ""); });
  caller.join();
  EXPECT_EQ(added, KeychainStatus::notAvailable);
  // The abandoned work reaches the application's thread now, and must not run.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Late").status, KeychainStatus::notFound);
}

TEST(QtKeychainWithoutSecretService, EveryCallFailsAsNotAvailableAndNothingIsStoredElsewhere) {
  SecretServiceSession secrets;
  secrets.start(SecretServiceSession::Service::none);
  if (!secrets.ready()) {
    return;
  }
  // Any fallback file would land under these folders.
  TempDir home;
  ScopedEnv homeFolder("HOME", home.path().string());
  ScopedEnv configHome("XDG_CONFIG_HOME", (home.path() / "config").string());
  ScopedEnv dataHome("XDG_DATA_HOME", (home.path() / "data").string());

  QtKeychainBackend keychain(std::chrono::seconds(10));
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", "secret", "", ""), KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "secret"), KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").status, KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notAvailable);
  auto text = keychain.message(KeychainStatus::notAvailable);
  ASSERT_TRUE(text.has_value());
  EXPECT_FALSE(text->empty());
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(QtKeychainNames, NamesThatAreNotUtf8TextAreRefusedBeforeAnyCall) {
  QtKeychainBackend keychain;
  const std::string broken = "Caf\xe9";  // Latin-1, not UTF-8
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", broken).status, KeychainStatus::invalidName);
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", withNul, "x", "", ""), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.update(broken, "Home", "x"), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", broken), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.accounts(broken).status, KeychainStatus::invalidName);
}

}  // namespace
}  // namespace oskavel

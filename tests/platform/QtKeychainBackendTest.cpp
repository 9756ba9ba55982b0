/*
 * Runs the keychain backend against a Secret Service session in three conditions: answering,
 * holding its calls, and absent. The first group checks the status and stored bytes of each
 * operation, the listing of accounts, and calls made from several threads. The held sessions show
 * that waiting happens off the main thread, directly or through KeychainQueue, and that an
 * interrupt ends it. The last two groups cover the failures that must come back as a status: no
 * service to ask, and names that are refused before anything is asked.
 */
#include "platform/linux/QtKeychainBackend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "platform/KeychainQueue.h"
#include "support/common/ScopedEnv.h"
#include "support/common/TempDir.h"
#include "support/qt/ProbeTimer.h"
#include "support/qt/SpinUntil.h"
#include "support/secretservice/SecretServiceSession.h"

namespace oskavel {
namespace {

// Takes its list by value, so the caller's stays as it was. The tests compare through it because
// they hold accounts() to its contents, not to an order.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Both members exist before SetUp starts the session, so the backend is constructed first and
// meets the service only at its first call. Members are destroyed in reverse order, so the backend
// is gone before the session it talks to.
class RealSecretService : public ::testing::Test {
 protected:
  void SetUp() override { secrets.start(); }

  // Deletes an item behind the backend's back, as another program could: through the
  // Secret Service itself, by the attributes QtKeychain gives its items.
  static void deleteDirectly(const std::string& service, const std::string& account) {
    // Qt can only put a string-to-string map into a D-Bus message once the type is registered;
    // without this the search could not be sent. Registering it again on a later call does no
    // harm.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    const QMap<QString, QString> attributes{
        {QStringLiteral("user"), QString::fromStdString(account)},
        {QStringLiteral("server"), QString::fromStdString(service)}};
    search << QVariant::fromValue(attributes);
    // The call blocks until the reply is in, so by the time this helper returns the service has
    // answered every deletion and the test can ask the backend straight away.
    const QDBusMessage found = bus.call(search);
    ASSERT_EQ(found.type(), QDBusMessage::ReplyMessage) << found.errorMessage().toStdString();
    // SearchItems answers with two lists, the unlocked items first and the locked ones second.
    // Only the unlocked ones are taken. A reply without arguments would give an empty list here,
    // which the next check catches.
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0));
    // With no match the loop would delete nothing, and the test would go on as if it had. An
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_FALSE(items.isEmpty());
    for (const QDBusObjectPath& item : items) {
      const QDBusMessage deleted = bus.call(QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.secrets"), item.path(),
          QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("Delete")));
      ASSERT_EQ(deleted.type(), QDBusMessage::ReplyMessage);
    }
  }

  SecretServiceSession secrets;
  QtKeychainBackend keychain;
};

TEST_F(RealSecretService, ItemsAreAddedFoundReplacedAndRemovedWithTheInterfaceStatuses) {
  // The explicit length keeps the zero byte in the value; built from the bare literal the string
  // would end after "pa". The bytes ff and fe never occur in UTF-8, so a backend that passed the
  // value through text would not give it back unchanged.
  const std::string binary("pa\0ss\xff\xfe word", 13);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notFound);
  // Updating must not create the item: the add below still has to succeed as the first one.
  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "x"), KeychainStatus::notFound);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notFound);

  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", binary, "Oskavel Wi-Fi: Home", ""),
            KeychainStatus::ok);
  auto found = keychain.find("Oskavel Wi-Fi", "Home");
  EXPECT_EQ(found.status, KeychainStatus::ok);
  EXPECT_EQ(found.value, binary);

  // A refused add must leave the stored value alone, which is why the old bytes are read back
  // right after it.
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", "other", "", ""), KeychainStatus::duplicate);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").value, binary);

  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "second password"), KeychainStatus::ok);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").value, "second password");

  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::ok);
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notFound);
  // The second removal finds nothing, so removing is not silently repeatable: callers have to
  // expect notFound.
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notFound);
}

TEST_F(RealSecretService, AccountsListsExactlyTheItemsOfItsService) {
  // A service without items is reported as notFound, not as ok with an empty list. The end of the
  // test checks the same after the last item has been removed.
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").status, KeychainStatus::notFound);
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Café Wi-Fi", "p1", "", ""), KeychainStatus::ok);
  // Spaces at both ends are part of the name. Trimming them in storage or in the list would make
  // the item impossible to match.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", " spaced name ", "p2", "", ""), KeychainStatus::ok);
  ASSERT_EQ(keychain.add("ch.oskavel.account", "session", "token", "", ""), KeychainStatus::ok);

  auto listed = keychain.accounts("Oskavel Wi-Fi");
  EXPECT_EQ(listed.status, KeychainStatus::ok);
  // The spaced name sorts first because a space (0x20) comes before "C" (0x43).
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
  // The backend isn't told of this deletion, so a list built only from its own adds and removes
  // would still hold "Gone".
  deleteDirectly("Oskavel Wi-Fi", "Gone");
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").value, std::vector<std::string>{"Kept"});
  // Adding it again lists it again.
  ASSERT_EQ(keychain.add("Oskavel Wi-Fi", "Gone", "p3", "", ""), KeychainStatus::ok);
  EXPECT_EQ(sorted(keychain.accounts("Oskavel Wi-Fi").value),
            (std::vector<std::string>{"Gone", "Kept"}));
}

// Calls from many threads at once run one at a time: their index updates never
// interleave, so every item is listed.
TEST_F(RealSecretService, CallsFromManyThreadsRunOneAtATimeAndAllLand) {
  const std::vector<std::string> names{"Attic", "Cellar", "Garden", "Office"};
  // Starting from notAvailable means that a call which never ran can't be mistaken for a
  // successful one.
  std::vector<KeychainStatus> added(names.size(), KeychainStatus::notAvailable);
  // Both vectors have their full size before any thread starts and are never resized. Each thread
  // writes only to its own element, so the results need no lock.
  std::vector<Keychain::Result<std::string>> found(names.size());
  std::atomic<int> finished{0};
  std::vector<std::thread> callers;
  for (size_t i = 0; i < names.size(); ++i) {
    // The index is captured by value; by reference every thread would read the loop's changing
    // counter.
    callers.emplace_back([&, i] {
      added[i] = keychain.add("Oskavel Wi-Fi", names[i], "pass " + names[i], "", "");
      found[i] = keychain.find("Oskavel Wi-Fi", names[i]);
      // Counted after both results are written, so a count of four means that all eight calls have
      // returned.
      ++finished;
    });
  }
  EXPECT_TRUE(spinUntil([&] { return finished.load() == static_cast<int>(names.size()); }));
  for (auto& caller : callers) {
    caller.join();
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(added[i], KeychainStatus::ok) << names[i];
    EXPECT_EQ(found[i].value, "pass " + names[i]) << names[i];
  }
  // The names above are already in sorted order, so they can be compared with the sorted list
  // directly. A name lost from the index by two overlapping adds would show here.
  EXPECT_EQ(sorted(keychain.accounts("Oskavel Wi-Fi").value), names);
}

// A keyring whose unlock prompt is open answers nothing until its user does; the main
// thread, whose calls go through the queue, keeps serving meanwhile (its probe timer
// keeps firing), and the answers come once the keyring gives them.
TEST(QtKeychainWithAHeldSecretService, TheMainThreadKeepsServingAndTheAnswersComeOnceItAnswers) {
  SecretServiceSession secrets;
  secrets.start(SecretServiceSession::Service::held);
  if (!secrets.ready()) {
    return;
  }
  QtKeychainBackend keychain;
  KeychainQueue queue(keychain);
  QObject context;
  // An empty optional means that the callback hasn't run yet, which no status value could express.
  std::optional<KeychainStatus> added;
  std::optional<Keychain::Result<std::string>> found;
  queue.run<KeychainStatus>(
      &context,
      [](Keychain& store) { return store.add("ch.oskavel.account", "session", "token", "", ""); },
      [&](KeychainStatus status) { added = status; });
  // Queued behind the add and expected to find its value, so this also relies on the queue running
  // its work in order.
  queue.run<Keychain::Result<std::string>>(
      &context, [](Keychain& store) { return store.find("ch.oskavel.account", "session"); },
      [&](Keychain::Result<std::string> result) { found = std::move(result); });

  ProbeTimer probe;
  // Waits until the service really holds a call. Before that, the empty results checked below
  // would prove nothing about a blocked keyring.
  ASSERT_TRUE(spinUntil([&] { return secrets.heldCalls() > 0; }));
  EXPECT_TRUE(probe.firesAgain()) << "the main thread serves while the keyring holds the call";
  EXPECT_FALSE(added.has_value());
  EXPECT_FALSE(found.has_value());

  secrets.release();
  // Waiting for the second answer is enough: the add was queued first, so its status has to be
  // there as well.
  ASSERT_TRUE(spinUntil([&] { return found.has_value(); }));
  EXPECT_EQ(added, KeychainStatus::ok);
  EXPECT_EQ(found->status, KeychainStatus::ok);
  EXPECT_EQ(found->value, "token");
}

// The end of the program while the keyring holds a call: the queue lets it wait only
// briefly, the backend's interrupt ends it, and nothing after it is asked or told.
TEST(QtKeychainWithAHeldSecretService, AnInterruptEndsTheWaitingCallAndEveryLaterOne) {
  SecretServiceSession secrets;
  secrets.start(SecretServiceSession::Service::held);
  if (!secrets.ready()) {
    return;
  }
  QtKeychainBackend keychain;
  std::optional<KeychainStatus> waited;
  // The add blocks for as long as the service holds it, so it needs a thread of its own while this
  // one interrupts it.
  std::thread caller([&] { waited = keychain.add("Oskavel Wi-Fi", "Home", "p", "", ""); });
  ASSERT_TRUE(spinUntil([&] { return secrets.heldCalls() > 0; }));
  keychain.interrupt();
  // Joining comes before reading the status: the other thread writes it, and the join makes that
  // write visible here.
  caller.join();
  EXPECT_EQ(waited, KeychainStatus::notAvailable);
  // The interrupt is lasting, not a one-time cancel: this backend object answers every later call
  // with notAvailable. That is why the next part uses a new one.
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notAvailable)
      << "a later call ends at once";

  QtKeychainBackend other;
  bool told = false;
  {
    // Declared before the queue, so the queue is destroyed first, while the receiver of its
    // callbacks still exists.
    QObject context;
    KeychainQueue queue(other, std::chrono::milliseconds(200));
    queue.run<KeychainStatus>(
        &context, [](Keychain& store) { return store.add("Oskavel Wi-Fi", "Office", "p", "", ""); },
        [&](KeychainStatus) { told = true; });
  }  // gone while the call is held: it waited at most its drain limit
  // Lets anything already posted to this thread run. Without it a callback still waiting in the
  // event queue would go unnoticed and the check below would pass for the wrong reason.
  processPendingEvents();
  EXPECT_FALSE(told);

  // The keyring answers at last. GDBus keeps what a call that is still out needs on
  // the keyring thread's stack alone, and the thread ends at exit: let the calls left
  // behind finish first (a new call's answer comes after theirs) so nothing is left.
  secrets.release();
  QtKeychainBackend last;
  // notFound can only come from a keyring that answered; an interrupted or unreachable one would
  // give notAvailable.
  EXPECT_EQ(last.find("Oskavel Wi-Fi", "Nowhere").status, KeychainStatus::notFound);
}

TEST(QtKeychainWithoutSecretService, EveryCallFailsAsNotAvailableAndNothingIsStoredElsewhere) {
  SecretServiceSession secrets;
  secrets.start(SecretServiceSession::Service::none);
  if (!secrets.ready()) {
    return;
  }
  // Any fallback file would land under these folders.
  TempDir home;
  // The folders are redirected before the backend is constructed, so it can't have picked up the
  // real ones.
  ScopedEnv homeFolder("HOME", home.path().string());
  ScopedEnv configHome("XDG_CONFIG_HOME", (home.path() / "config").string());
  ScopedEnv dataHome("XDG_DATA_HOME", (home.path() / "data").string());

  QtKeychainBackend keychain(std::chrono::seconds(10));
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", "Home", "secret", "", ""), KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.update("Oskavel Wi-Fi", "Home", "secret"), KeychainStatus::notAvailable);
  // Reading gives notAvailable and not notFound, so a caller can tell a missing keyring from a
  // missing item.
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", "Home").status, KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.accounts("Oskavel Wi-Fi").status, KeychainStatus::notAvailable);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", "Home"), KeychainStatus::notAvailable);
  auto text = keychain.message(KeychainStatus::notAvailable);
  ASSERT_TRUE(text.has_value());
  EXPECT_FALSE(text->empty());
  // Even an empty "config" or "data" folder would fail this, as nothing here creates them
  // beforehand.
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(QtKeychainNames, NamesThatAreNotUtf8TextAreRefusedBeforeAnyCall) {
  QtKeychainBackend keychain;
  // In UTF-8 the byte e9 opens a three-byte character, and here no bytes follow it.
  const std::string broken = "Caf\xe9";  // Latin-1, not UTF-8
  // A zero byte is valid UTF-8 but is refused in a name too. The length of 3 keeps it in the
  // string, which would otherwise be just "a".
  const std::string withNul("a\0b", 3);
  // No session is started in this test, and the answer is invalidName, not notAvailable: the name
  // is checked first. The calls below put a bad name in the service position as well as in the
  // account position.
  EXPECT_EQ(keychain.find("Oskavel Wi-Fi", broken).status, KeychainStatus::invalidName);
  EXPECT_EQ(keychain.add("Oskavel Wi-Fi", withNul, "x", "", ""), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.update(broken, "Home", "x"), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.remove("Oskavel Wi-Fi", broken), KeychainStatus::invalidName);
  EXPECT_EQ(keychain.accounts(broken).status, KeychainStatus::invalidName);
}

}  // namespace
}  // namespace oskavel

/*
 * Checks that KeychainQueue runs keychain calls in order on another thread and hands their answers
 * back through the caller's event loop. Each call takes a function for the store and, for reads, a
 * context object and a function for the answer. The tests turn the event loop with spinUntil,
 * since no answer is delivered without it. HeldKeychain stands for a store that blocks, to test
 * waiting and shutdown.
 */
#include "platform/KeychainQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/platform/HeldKeychain.h"
#include "support/platform/MemoryKeychain.h"
#include "support/qt/ProbeTimer.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using Found = Keychain::Result<std::string>;

TEST(KeychainQueue, CallsRunInOrderOffTheCallingThreadAndTheirAnswersComeBackOnIt) {
  MemoryKeychain store;
  KeychainQueue queue(store);
  QObject context;
  QThread* const main = QThread::currentThread();
  std::vector<std::string> told;
  // Both flags begin true and can only turn false, so one call on the wrong thread is enough to
  // fail the checks at the end.
  bool offMain = true;
  bool answeredOnMain = true;
  // Queues a lookup without waiting for it. expected is captured by value because the answer comes
  // after this function has returned, when a reference to its parameter would dangle.
  auto find = [&](const std::string& expected) {
    queue.run<Found>(
        &context,
        [&](Keychain& keychain) {
          offMain = offMain && QThread::currentThread() != main;
          return keychain.find("Oskavel Wi-Fi", "Home");
        },
        [&, expected](Found found) {
          answeredOnMain = answeredOnMain && QThread::currentThread() == main;
          told.push_back(found.status == KeychainStatus::ok ? found.value : "none");
          EXPECT_EQ(told.back(), expected);
        });
  };
  find("none");
  // Queued between two lookups: only if the calls keep their order do the three answers read
  // "none", "first" and "second".
  queue.run([](Keychain& keychain) { keychain.add("Oskavel Wi-Fi", "Home", "first", "", ""); });
  find("first");
  queue.run([](Keychain& keychain) { keychain.update("Oskavel Wi-Fi", "Home", "second"); });
  find("second");
  // The event loop has not turned since the first call, so an answer here would have come from
  // inside run() or from the wrong thread.
  EXPECT_TRUE(told.empty()) << "nothing is told inside the call";
  ASSERT_TRUE(spinUntil([&] { return queue.idle(); }));
  EXPECT_EQ(told, (std::vector<std::string>{"none", "first", "second"}));
  EXPECT_TRUE(offMain);
  EXPECT_TRUE(answeredOnMain);
}

TEST(KeychainQueue, AnAnswerWhoseContextIsGoneIsNotTold) {
  MemoryKeychain store;
  KeychainQueue queue(store);
  bool told = false;
  {
    // The context dies before the event loop turns, so the answer cannot have been delivered yet.
    // Its handler refers to a local of the test, the kind of reference a late answer must not
    // touch.
    QObject context;
    queue.run<Found>(
        &context, [](Keychain& keychain) { return keychain.find("Oskavel Wi-Fi", "Home"); },
        [&](Found) { told = true; });
  }
  // Waiting for idle gives a wrongly kept answer its chance to arrive before the check.
  ASSERT_TRUE(spinUntil([&] { return queue.idle(); }));
  EXPECT_FALSE(told);
}

// A store that takes its time (a locked keyring): the main thread keeps serving (its
// probe timer keeps firing), and the answer comes once the store gives it.
TEST(KeychainQueue, WhileTheStoreHoldsTheMainThreadServesAndTheAnswerComesWhenItAnswers) {
  MemoryKeychain store;
  store.add("ch.oskavel.account", "session", "token", "", "");
  HeldKeychain locked(store);
  KeychainQueue queue(locked);
  QObject context;
  std::optional<Found> found;
  queue.run<Found>(
      &context, [](Keychain& keychain) { return keychain.find("ch.oskavel.account", "session"); },
      [&](Found answer) { found = std::move(answer); });
  ProbeTimer probe;
  // Waits until the call is really held in the store; before that, the checks below would say
  // nothing about a blocked store.
  ASSERT_TRUE(spinUntil([&] { return locked.waiting() == 1; }));
  EXPECT_TRUE(probe.firesAgain());
  EXPECT_FALSE(found.has_value());
  EXPECT_FALSE(queue.idle());

  locked.answer();
  ASSERT_TRUE(spinUntil([&] { return found.has_value(); }));
  EXPECT_EQ(found->value, "token");
}

// At the end the changes still queued are made, but a store that never answers is
// waited for only the drain limit: it is interrupted and the rest is dropped.
TEST(KeychainQueue, ItsEndMakesTheQueuedChangesButWaitsLittleForAStoreThatNeverAnswers) {
  MemoryKeychain store;
  {
    // No event loop turns in this block, so the three items can only be there because the queue's
    // destructor waited for them.
    KeychainQueue queue(store);
    for (const char* name : {"Attic", "Cellar", "Garden"}) {
      queue.run([name](Keychain& keychain) { keychain.add("Oskavel Wi-Fi", name, "p", "", ""); });
    }
  }
  EXPECT_EQ(store.accounts("Oskavel Wi-Fi").value.size(), 3u);

  HeldKeychain locked(store);
  {
    KeychainQueue queue(locked, std::chrono::milliseconds(100));
    queue.run([](Keychain& keychain) { keychain.add("Oskavel Wi-Fi", "Held", "p", "", ""); });
    queue.run([](Keychain& keychain) { keychain.add("Oskavel Wi-Fi", "After", "p", "", ""); });
    // Makes sure "Held" is inside the store and "After" still queued behind it when the destructor
    // starts its 100 ms limit. Neither may reach the store afterwards.
    ASSERT_TRUE(spinUntil([&] { return locked.waiting() == 1; }));
  }  // returns: the held call was interrupted
  EXPECT_FALSE(store.item("Oskavel Wi-Fi", "Held"));
  EXPECT_FALSE(store.item("Oskavel Wi-Fi", "After"));
}

}  // namespace
}  // namespace oskavel

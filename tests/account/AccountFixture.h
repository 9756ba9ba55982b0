#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChairDays.h"
#include "account/OskavelAccount.h"
#include "platform/KeychainQueue.h"
#include "support/accountserver/AccountServer.h"
#include "support/platform/MemoryKeychain.h"
#include "support/platform/ScriptedWebAuthSession.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {

// A client against a fresh account stand-in, with a clock the test moves.
class AccountFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<AccountServer>();
    clock = AccountTime(std::chrono::system_clock::now());
  }

  // The client, created now, once it has read whatever the Keychain holds.
  OskavelAccount& account() {
    if (!account_) {
      OskavelAccount::Options options;
      options.baseURL = server->baseURL();
      options.publishableKey = server->publishableKey();
      options.now = [this] { return clock; };
      options.requestTimeout = requestTimeout;
      options.signInTimeout = signInTimeout;
      options.onSend = [this](const std::string& method, const std::string& url) {
        sent.push_back(method + " " + url);
      };
      account_ = std::make_unique<OskavelAccount>(
          secrets, browser,
          [this](int count) {
            daysAsked.push_back(count);
            return days;
          },
          options);
      EXPECT_TRUE(loaded(*account_));
    }
    return *account_;
  }

  // Whether the client has read the saved session (it reads it off the main thread).
  static bool loaded(const OskavelAccount& client) {
    return spinUntil([&] { return !client.loadingSession(); });
  }
  // Once every change handed to the Keychain's queue has been made.
  void settle() {
    EXPECT_TRUE(spinUntil([&] { return secrets.idle(); }));
  }

  // A user of the stand-in whose session the Keychain already holds.
  std::string signedInUser(double secondsLeft = 3600,
                           const std::string& email = "ada@example.org") {
    const std::string id = server->addUser(email, "correct horse");
    const auto tokens = server->issue(id);
    stored = AuthSession{tokens.access, tokens.refresh,
                         clock + std::chrono::duration<double>(secondsLeft), id, email};
    settle();  // a change still queued would land after this one
    AccountKeychain(keychain).save(*stored);
    return id;
  }

  std::optional<AuthSession> keychainSession() {
    settle();
    return AccountKeychain(keychain).load();
  }

  void advance(double seconds) { clock += std::chrono::duration<double>(seconds); }

  // The requests received so far whose path is `path`.
  size_t count(const char* path) { return server->requestsTo(QString::fromLatin1(path)).size(); }

  std::unique_ptr<AccountServer> server;
  MemoryKeychain keychain;
  KeychainQueue secrets{keychain};
  ScriptedWebAuthSession browser;
  AccountTime clock;
  std::vector<ChairDay> days;
  std::vector<int> daysAsked;
  std::vector<std::string> sent;
  std::optional<AuthSession> stored;
  std::chrono::milliseconds requestTimeout{20000};
  std::chrono::milliseconds signInTimeout{600000};

 private:
  // Declared last and so destroyed first, while the clock, lists and server that its callbacks and
  // requests use still exist.
  std::unique_ptr<OskavelAccount> account_;
};

}  // namespace oskavel

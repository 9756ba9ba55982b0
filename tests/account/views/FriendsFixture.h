#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <memory>
#include <string>

#include "account/AccountKeychain.h"
#include "account/OskavelAccount.h"
#include "account/views/AccountBox.h"
#include "account/views/AddFriendRow.h"
#include "account/views/FriendRanking.h"
#include "account/views/FriendRequests.h"
#include "account/views/FriendsSection.h"
#include "account/views/SignedOutView.h"
#include "activity/window/ActivityFixture.h"
#include "activity/window/ActivityView.h"
#include "activity/window/ActivityWindow.h"
#include "activity/window/GoalBar.h"
#include "activity/window/RenderTools.h"
#include "activity/window/TodayRow.h"
#include "platform/KeychainQueue.h"
#include "support/accountserver/AccountServer.h"
#include "support/platform/FixedSchemeRegistry.h"
#include "support/platform/MemoryKeychain.h"
#include "support/platform/ScriptedWebAuthSession.h"
#include "support/qt/SpinUntil.h"
#include "ui/LinkButton.h"

namespace oskavel::test {

// The Activity window with its friends section over a real account client, which
// talks to the local stand-in of the backend; the activity log is the window's own.
struct FriendsFixture : ActivityFixture {
  static constexpr const char* password = "correct horse";

  // A user of the stand-in whose session the Keychain holds before the client exists.
  std::string signedInUser(const std::string& email, const std::string& name,
                           const std::string& code) {
    const std::string id = server->addUser(email, password, true, name, code);
    const auto tokens = server->issue(id);
    AccountKeychain(keychain).save(AuthSession{
        tokens.access, tokens.refresh,
        AccountTime(std::chrono::system_clock::now()) + std::chrono::hours(1), id, email});
    return id;
  }

  // The client, made on first use, once it has read whatever the Keychain holds then.
  OskavelAccount& account() {
    if (!account_) {
      OskavelAccount::Options options;
      options.baseURL = configured ? server->baseURL() : QUrl();
      options.publishableKey = server->publishableKey();
      options.onSend = [this](const std::string&, const std::string&) { ++sent; };
      options.requestTimeout = requestTimeout;
      account_ = std::make_unique<OskavelAccount>(
          secrets, browser, [this](int count) { return log.days(count, clock(), *calendar); },
          options);
      EXPECT_TRUE(spinUntil([this] { return !account_->loadingSession(); }));
    }
    return *account_;
  }

  ActivityWindow& open(const QPalette* palette = nullptr) {
    ActivityWindow::Options options;
    options.refreshAccount = [this] { account().refresh(false); };
    options.friends = [this](std::function<void()> contentChanged) -> QWidget* {
      FriendsSection::Options friends;
      friends.links = &links;
      friends.email.retryEvery = std::chrono::milliseconds(40);
      section_ = new FriendsSection(account(), friends);
      QObject::connect(section_, &FriendsSection::contentChanged, section_,
                       std::move(contentChanged));
      return section_;
    };
    window = std::make_unique<ActivityWindow>(sources(), options);
    if (palette) {
      window->setPalette(*palette);
    }
    window->present();
    settle();
    return *window;
  }

  FriendsSection& section() { return *section_; }

  // Ada, signed in, with a morning on the chair today.
  std::string ada() {
    log.insert(session(todayStart + 9 * 3600, 25, 60, 60, 48));
    return signedInUser("ada@example.org", "Ada", "ADA7Q2");
  }

  // Ada with three friends (one private), a request from Grace and one of her own out.
  std::string adaWithFriends() {
    const std::string me = ada();
    const std::string linus = server->addUser("linus@example.org", "pw", true, "Linus", "LIN0001");
    const std::string margaret =
        server->addUser("margaret@example.org", "pw", true, "Margaret", "MAR0001");
    const std::string ken = server->addUser("ken@example.org", "pw", true, "Ken", "KEN0001");
    const std::string grace = server->addUser("grace@example.org", "pw", true, "Grace", "GRA0001");
    const std::string barbara =
        server->addUser("barbara@example.org", "pw", true, "Barbara", "BAR0001");
    server->record(linus, "2025-03-03", 180, 95, 12345);
    server->record(margaret, "2025-03-04", 20, 1, 1);
    server->record(ken, "2025-03-04", 60, 30, 900);
    server->setSharing(ken, false);
    server->befriend(me, linus, true);
    server->befriend(margaret, me, true);
    server->befriend(me, ken, true);
    server->befriend(grace, me, false);
    server->befriend(me, barbara, false);
    return me;
  }

  bool rankingHas(size_t rows) {
    return spinUntil([&] { return section().ranking()->rows().size() == rows; }) && idle();
  }

  // Lets layouts and the goal's animation finish.
  void settle() {
    QApplication::processEvents();
    spinUntil([this] { return !window->view().todayRow()->goalBar()->isAnimating(); });
    QApplication::processEvents();
  }

  // Waits for the client to have nothing in flight that the section shows.
  bool idle() {
    return spinUntil([this] { return !account().busy(); }) && (processPendingEvents(), true);
  }

  // Waits for a reload of the friends that started after `before`
  // (account().friendsReloadStarted()), every part of it answered and shown.
  bool reloadedSince(int before) {
    return spinUntil([&] { return account().friendsReloadDone() > before; }) &&
           (processPendingEvents(), true);
  }

  // The window as it opens, its whole content, and the section alone.
  void render(const QString& name) {
    settle();
    processPendingEvents();  // the last reply's rows have come or gone: relayouts run
    saveRender(*window, name);
    saveRender(*window->view().content(), name + QStringLiteral("-full"));
    saveRender(section(), name + QStringLiteral("-section"));
  }

  // Clicks where the button is on screen, scrolled into view first as a person would.
  void click(QAbstractButton* button) {
    processPendingEvents();  // layouts put the button where it shows
    ASSERT_TRUE(button->isVisibleTo(button->window())) << button->text().toStdString();
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    if (window && window->isAncestorOf(button)) {
      window->view().ensureWidgetVisible(button);
      processPendingEvents();
    }
    QTest::mouseClick(button, Qt::LeftButton);
  }

  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
  }

  std::unique_ptr<AccountServer> server = std::make_unique<AccountServer>();
  MemoryKeychain keychain;
  KeychainQueue secrets{keychain};
  ScriptedWebAuthSession browser;
  FixedSchemeRegistry links;
  bool configured = true;
  std::chrono::milliseconds requestTimeout{20000};
  int sent = 0;
  std::unique_ptr<OskavelAccount> account_;  // made by account(); goes after the window
  std::unique_ptr<ActivityWindow> window;
  FriendsSection* section_ = nullptr;  // the window's, made by open()
};

}  // namespace oskavel::test

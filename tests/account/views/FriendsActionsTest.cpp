// What each control of the friends section does, clicked and typed into as a person
// would, against the backend's stand-in: rows, adding by code, errors, the account
// box, copying, refreshing, deleting, the e-mail sheet's button and the keyboard.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>

#include "FriendsFixture.h"
#include "account/views/AppleSignInButton.h"
#include "account/views/Avatar.h"
#include "activity/window/ChartSection.h"
#include "ui/ActivityLabel.h"
#include "ui/BusyIndicator.h"
#include "ui/Switch.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// A test that needs someone signed in calls ada() or adaWithFriends() before open(). Outcomes are
// read from the section and, where they matter there, from the server's own records.
class FriendsActionsTest : public ::testing::Test, public FriendsFixture {};

TEST_F(FriendsActionsTest, RowsActOnTheirOwnPerson) {
  const std::string me = adaWithFriends();
  open();
  // The ranking includes the user's own line, so four rows are Ada and three friends. Accepting
  // the request makes it five, removing Ken four again.
  ASSERT_TRUE(rankingHas(4));
  ASSERT_TRUE(spinUntil([&] { return section().requests()->rows().size() == 1; }));

  click(section().requests()->rows()[0]->acceptButton());
  // The ranking and the requests come back side by side: wait for both.
  ASSERT_TRUE(spinUntil([&] {
    return section().ranking()->rows().size() == 5 && section().requests()->rows().empty();
  }));
  ASSERT_TRUE(idle());
  const auto rows = section().ranking()->rows();
  // Looked up by name, since the place of a row depends on the ranking. The rows are fetched after
  // the reload has finished, so the pointers belong to the ranking now shown.
  const auto ken = std::find_if(rows.begin(), rows.end(),
                                [](FriendRow* row) { return row->name()->text() == u"Ken"_s; });
  ASSERT_NE(ken, rows.end());
  click((*ken)->removeButton());
  ASSERT_TRUE(rankingHas(4));
  // Fetched again because the earlier list still has the row that was removed.
  for (FriendRow* row : section().ranking()->rows()) {
    EXPECT_NE(row->name()->text(), u"Ken"_s);
  }
  for (const auto& f : server->friendships()) {
    EXPECT_FALSE(f.requester == me && server->user(f.addressee)->displayName == "Ken");
  }
}

TEST_F(FriendsActionsTest, AddingByCodeSendsWhatWasTypedAndEmptiesTheField) {
  ada();
  server->addUser("linus@example.org", "pw", true, "Linus", "LIN0001");
  open();
  ASSERT_TRUE(rankingHas(1));
  AddFriendRow& add = *section().addFriendRow();

  // Four characters are too few for the button. The next text has eight once its outer blanks are
  // gone; the hyphen counts here, though it isn't sent.
  type(add.field(), u"lin0"_s);
  EXPECT_FALSE(add.addButton()->isEnabled());
  type(add.field(), u"  lin-0001 "_s);
  EXPECT_TRUE(add.addButton()->isEnabled());
  click(add.addButton());
  // The field is emptied by the click itself, before any answer, so this needs no waiting.
  EXPECT_TRUE(add.field()->text().isEmpty());
  ASSERT_TRUE(idle());
  ASSERT_TRUE(spinUntil([&] { return section().requests()->waiting()->isVisibleTo(&section()); }));
  EXPECT_EQ(section().message()->text(),
            u"Request sent. You'll see each other once they accept."_s);
  EXPECT_EQ(section().requests()->waiting()->text(), u"1 request is waiting for an answer."_s);

  // Return sends even two characters, without the button's rules.
  type(add.field(), u"ab"_s);
  QTest::keyClick(add.field(), Qt::Key_Return);
  EXPECT_TRUE(add.field()->text().isEmpty());
  ASSERT_TRUE(idle());
  const auto sends = server->requestsTo(u"rest/v1/rpc/send_friend_request"_s);
  ASSERT_EQ(sends.size(), 2u);
  // The code goes out without blanks or hyphen and in capitals: "  lin-0001 " becomes "LIN0001".
  EXPECT_EQ(sends[0].json(), (nlohmann::json{{"code", "LIN0001"}}));
  EXPECT_EQ(sends[1].json(), (nlohmann::json{{"code", "AB"}}));
  EXPECT_EQ(section().message()->text(), u"No one has that friend code. Check it and try again."_s);
}

TEST_F(FriendsActionsTest, ErrorsShowAtTheFootAsPlainText) {
  // A server that never answers; long enough for every answer of a loaded machine.
  requestTimeout = std::chrono::milliseconds(2000);
  ada();
  open();
  ASSERT_TRUE(rankingHas(1));
  AddFriendRow& add = *section().addFriendRow();

  const QString path = u"rest/v1/rpc/send_friend_request"_s;
  struct Case {
    const char* what;
    // A function, so that each fault is set up just before its own round. Holding the path from
    // the start would leave the first case unanswered too.
    std::function<void()> arrange;
    bool unanswered;
    QString message;
  };
  const Case cases[] = {
      {"the user's own code", [] {}, false, u"That's your own friend code."_s},
      {"no answer", [&] { server->hold(path); }, true,
       u"Oskavel can't reach the server. Check your internet connection."_s},
      {"the backend's own words, markup and all",
       [&] {
         server->failNext(path,
                          AccountServer::Reply::json(500, {{"message", "<b>Down</b> for a bit"}}));
       },
       false, u"<b>Down</b> for a bit"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    type(add.field(), u"ADA7Q2"_s);
    click(add.addButton());
    if (c.unanswered) {
      // Waits until the request has reached the server, so the button is looked at while the call
      // is under way.
      ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
      EXPECT_FALSE(add.addButton()->isEnabled()) << "busy";
    }
    // In the unanswered case this lasts until the request times out. The held request is dropped
    // only afterwards, so the message comes from the timeout and not from a broken connection.
    ASSERT_TRUE(idle());
    server->abortHeld();
    EXPECT_EQ(section().message()->text(), c.message);
    EXPECT_TRUE(shown(section().message()));
    // As plain text the label shows the tags of "<b>Down</b>" as they are; Qt's automatic format
    // could take them for markup.
    EXPECT_EQ(section().message()->textFormat(), Qt::PlainText);
    if (c.unanswered) {
      render(u"friends-error"_s);
    }
  }
}

TEST_F(FriendsActionsTest, NameFollowsTheProfileAndTheSwitchShowsIt) {
  const std::string me = ada();
  open();
  ASSERT_TRUE(rankingHas(1));
  AccountBox& box = *section().accountBox();
  click(box.header());
  // The profile arrives after the window opens and fills the field. Typing earlier could be
  // overwritten by it.
  ASSERT_TRUE(spinUntil([&] { return box.nameField()->text() == u"Ada"_s; }));

  type(box.nameField(), u"  "_s);
  EXPECT_FALSE(box.saveButton()->isEnabled());
  type(box.nameField(), u"Ada "_s);
  EXPECT_TRUE(box.saveButton()->isEnabled());
  type(box.nameField(), u"Ada Lovelace"_s);
  click(box.saveButton());
  // The server, the account's profile and the ranking's line change one after another, so each has
  // its own wait.
  ASSERT_TRUE(spinUntil([&] { return server->user(me)->displayName == "Ada Lovelace"; }));
  ASSERT_TRUE(spinUntil(
      [&] { return account().profile() && account().profile()->displayName == "Ada Lovelace"; }));
  // Disabled again because the text now equals the name in the profile.
  EXPECT_FALSE(box.saveButton()->isEnabled());
  ASSERT_TRUE(spinUntil(
      [&] { return section().ranking()->rows()[0]->name()->text() == u"Ada Lovelace (you)"_s; }));

  // A profile that changes elsewhere replaces an unsaved edit.
  type(box.nameField(), u"Half typed"_s);
  // failNext() simply sets the next reply for a path. Here it's a successful one, which gives the
  // account a changed profile while the server's own record of Ada stays as it was.
  server->failNext(
      u"rest/v1/profiles"_s,
      AccountServer::Reply::json(200, nlohmann::json::array({{{"id", me},
                                                              {"display_name", "Countess"},
                                                              {"hue", 30},
                                                              {"friend_code", "ADA7Q2"},
                                                              {"share_activity", true}}})));
  click(section().refreshButton());
  ASSERT_TRUE(spinUntil([&] { return box.nameField()->text() == u"Countess"_s; }));

  // Sharing starts switched on, so this click turns it off, first on the server and then in the
  // account's profile.
  click(box.shareSwitch());
  ASSERT_TRUE(spinUntil([&] { return !server->user(me)->shareActivity; }));
  ASSERT_TRUE(
      spinUntil([&] { return account().profile() && !account().profile()->shareActivity; }));
  EXPECT_FALSE(box.shareSwitch()->isChecked());

  // A change the backend refuses leaves the switch showing the profile.
  server->failNext(u"rest/v1/profiles"_s,
                   AccountServer::Reply::json(403, {{"message", "permission denied"}}));
  // This click tries to turn sharing on again. The profile still says off after the refusal, and
  // the switch has to go back to that.
  click(box.shareSwitch());
  ASSERT_TRUE(spinUntil([&] { return section().message()->text() == u"permission denied"_s; }));
  EXPECT_FALSE(box.shareSwitch()->isChecked());
}

TEST_F(FriendsActionsTest, CopyPutsTheCodeOnTheClipboard) {
  ada();
  open();
  // The code is part of the profile, so there is nothing to copy until that has loaded.
  ASSERT_TRUE(spinUntil([&] { return shown(section().addFriendRow()->ownCode()); }));
  // Puts another text there first, so a code left on the clipboard can't make the check pass.
  QGuiApplication::clipboard()->setText(u"something else"_s);
  click(section().addFriendRow()->copyButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ADA7Q2"_s);
}

TEST_F(FriendsActionsTest, RefreshUploadsAgainAndReloads) {
  ada();
  open();
  ASSERT_TRUE(rankingHas(1));
  // Opening the window can already have made these calls, so only the increase after the click is
  // compared.
  const size_t uploads = server->requestsTo(u"rest/v1/daily_activity"_s).size();
  const size_t weeks = server->requestsTo(u"rest/v1/rpc/friends_week"_s).size();
  EXPECT_EQ(section().refreshButton()->text(), u"Refresh"_s);
  click(section().refreshButton());
  ASSERT_TRUE(spinUntil(
      [&] { return server->requestsTo(u"rest/v1/rpc/friends_week"_s).size() == weeks + 1; }));
  // Checked without waiting, which relies on the order of a refresh: the upload reaches the server
  // before the friends' week is asked for.
  EXPECT_EQ(server->requestsTo(u"rest/v1/daily_activity"_s).size(), uploads + 1);
}

TEST_F(FriendsActionsTest, DeleteAsksFirstAndCancelChangesNothing) {
  const std::string me = ada();
  open();
  ASSERT_TRUE(rankingHas(1));
  click(section().accountBox()->header());

  struct Case {
    const char* button;
    bool deleted;
  };
  // Cancel has to come first, because the second round needs the account that the first leaves in
  // place.
  for (const Case c : {Case{"Cancel", false}, Case{"Delete Account", true}}) {
    SCOPED_TRACE(c.button);
    click(section().accountBox()->deleteButton());
    QMessageBox* alert = section().deleteAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"Delete your Oskavel account?"_s);
    EXPECT_EQ(alert->informativeText(),
              u"This deletes your profile, your daily summaries and your friends from our "
              u"servers. Your activity on this computer and in Apple Health stays."_s);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* button : alert->buttons()) {
      // Qt may put an ampersand into a button's text to mark its shortcut key. It's removed from a
      // copy, so the button itself doesn't change.
      if (button->text().remove(QLatin1Char('&')) == QString::fromLatin1(c.button)) {
        chosen = button;
      }
    }
    ASSERT_NE(chosen, nullptr);
    if (c.deleted) {
      saveRender(*alert, u"friends-delete-alert"_s);
    }
    click(chosen);
    // Either choice must make the section let go of the alert; otherwise the second round could
    // pick up the old one.
    ASSERT_TRUE(spinUntil([&] { return section().deleteAlert() == nullptr; }));
    ASSERT_TRUE(idle());
    // The server's list covers both rounds: no call after Cancel, and one in all after the
    // deletion.
    EXPECT_EQ(server->requestsTo(u"rest/v1/rpc/delete_my_account"_s).size(), c.deleted ? 1u : 0u);
    EXPECT_EQ(account().isSignedIn(), !c.deleted);
  }
  EXPECT_EQ(server->user(me), nullptr);
  EXPECT_EQ(section().title()->text(), u"Friends"_s);
  EXPECT_TRUE(shown(section().signedOutView()));
  EXPECT_EQ(section().message()->text(), u"Your account and its data are deleted."_s);
  render(u"friends-deleted"_s);
}

TEST_F(FriendsActionsTest, UseEmailClearsTheMessageAndOpensTheSheet) {
  open();
  // Puts a message at the foot without a failed sign-in, so that there is something for the e-mail
  // button to clear.
  account().setMessage(u"Sign-in was refused."_s);
  processPendingEvents();
  EXPECT_TRUE(shown(section().message()));
  click(section().signedOutView()->emailButton());
  ASSERT_NE(section().emailSheet(), nullptr);
  EXPECT_TRUE(section().emailSheet()->isVisible());
  EXPECT_EQ(section().emailSheet()->windowModality(), Qt::WindowModal);
  // A window-modal sheet blocks the window it belongs to, so its parent has to be the Activity
  // window.
  EXPECT_EQ(section().emailSheet()->parentWidget(), window.get());
  EXPECT_FALSE(account().message());
  EXPECT_FALSE(shown(section().message()));
}

TEST_F(FriendsActionsTest, EveryControlIsReachedWithTheKeyboard) {
  adaWithFriends();
  open();
  ASSERT_TRUE(rankingHas(4));
  // Opens the account box, since the walk below passes over controls that aren't visible.
  click(section().accountBox()->header());
  processPendingEvents();
  // Tab from the chart's last control walks into the section and through it in order.
  std::vector<QWidget*> visited;
  QWidget* at = section().refreshButton();
  at->setFocus();
  // Qt's focus chain is a ring and doesn't end by itself, so the walk stops after 40 controls at
  // the latest.
  for (int i = 0; i < 40 && at; ++i) {
    visited.push_back(at);
    at = at->nextInFocusChain();
    // Passes over widgets where Tab wouldn't stop: those that don't take focus by Tab, are hidden
    // within the window or are disabled.
    while (at && !(at->focusPolicy() & Qt::TabFocus && at->isVisibleTo(window.get()) &&
                   at->isEnabled())) {
      at = at->nextInFocusChain();
    }
  }
  const auto reached = [&](QWidget* w) {
    return std::find(visited.begin(), visited.end(), w) != visited.end();
  };
  EXPECT_TRUE(reached(section().ranking()->rows()[0]->removeButton()));
  EXPECT_TRUE(reached(section().requests()->rows()[0]->acceptButton()));
  EXPECT_TRUE(reached(section().addFriendRow()->field()));
  EXPECT_TRUE(reached(section().accountBox()->header()));
  EXPECT_TRUE(reached(section().accountBox()->nameField()));
  EXPECT_TRUE(reached(section().accountBox()->shareSwitch()));
  EXPECT_TRUE(reached(section().accountBox()->signOutButton()));
  // Drawn parts carry names for screen readers.
  EXPECT_EQ(section().ranking()->rows()[0]->avatar()->accessibleName(), u"Linus"_s);
  // Every row's button does the same job, so its name includes the person to tell the rows apart
  // by ear.
  EXPECT_EQ(section().ranking()->rows()[0]->removeButton()->accessibleName(), u"Remove Linus"_s);
}

}  // namespace
}  // namespace oskavel::test

// A person's way through the friends section from the Activity window, clicking and
// typing as they would, against the backend's stand-in: sign up by e-mail, confirm,
// see the week, add a friend by code and accept another's request, sign out, sign in
// again and delete the account.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include "FriendsFixture.h"
#include "ui/ActivityLabel.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class FriendsFlowTest : public ::testing::Test, public FriendsFixture {
 protected:
  EmailSignInView& useEmail() {
    click(section().signedOutView()->emailButton());
    EXPECT_NE(section().emailSheet(), nullptr);
    return *section().emailSheet();
  }

  bool sheetClosed() {
    return spinUntil([this] { return section().emailSheet() == nullptr; });
  }

  std::vector<QString> rankingNames() {
    std::vector<QString> names;
    for (FriendRow* row : section().ranking()->rows()) {
      names.push_back(row->name()->text());
    }
    return names;
  }
};

TEST_F(FriendsFlowTest, SignUpSeeTheWeekMakeFriendsSignOutAndDelete) {
  log.insert(session(todayStart + 9 * 3600, 40, 60, 50, 40));
  const std::string linus = server->addUser("linus@example.org", "pw", true, "Linus", "LIN0001");
  const std::string grace = server->addUser("grace@example.org", "pw", true, "Grace", "GRA0001");
  open();

  // Sign up, then confirm through the link in the e-mail: the sheet notices and closes.
  EmailSignInView* sheet = &useEmail();
  click(sheet->createLink());
  type(sheet->emailField(), u"ada@example.org"_s);
  type(sheet->passwordField(), u"analytical engine"_s);
  QTest::keyClick(sheet->passwordField(), Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return sheet->step() == EmailSignInView::Step::code; }));
  server->confirm("ada@example.org");
  ASSERT_TRUE(sheetClosed());

  // The week: the user's own line with today's upload, once the first reload is in.
  ASSERT_TRUE(reloadedSince(0));
  EXPECT_EQ(rankingNames(), std::vector<QString>{u"ada (you)"_s});
  EXPECT_EQ(section().title()->text(), u"Friends this week"_s);
  EXPECT_EQ(section().ranking()->rows()[0]->steps()->text(), u"2,000 steps"_s);
  const std::string ada = server->userByEmail("ada@example.org")->id;

  // Add Linus by his code; he has yet to answer.
  type(section().addFriendRow()->field(), u"lin-0001"_s);
  click(section().addFriendRow()->addButton());
  ASSERT_TRUE(spinUntil([&] {
    return section().requests()->waiting()->text() == u"1 request is waiting for an answer."_s;
  }));
  EXPECT_EQ(section().message()->text(),
            u"Request sent. You'll see each other once they accept."_s);

  // Grace asks; after a refresh her request shows and is accepted.
  server->befriend(grace, ada, false);
  click(section().refreshButton());
  ASSERT_TRUE(spinUntil([&] { return section().requests()->rows().size() == 1; }));
  EXPECT_EQ(section().requests()->rows()[0]->text()->text(), u"Grace wants to be friends"_s);
  click(section().requests()->rows()[0]->acceptButton());
  // The ranking and the requests come back side by side (and a refresh of the window's
  // may reload in between): wait for both.
  ASSERT_TRUE(spinUntil([&] {
    return rankingNames() == std::vector<QString>{u"ada (you)"_s, u"Grace"_s} &&
           section().requests()->rows().empty();
  })) << rankingNames().size()
      << " in the ranking, " << section().requests()->rows().size() << " requests";
  render(u"flow-friends"_s);

  // Sign out from the account box.
  click(section().accountBox()->header());
  click(section().accountBox()->signOutButton());
  EXPECT_EQ(section().title()->text(), u"Friends"_s);
  EXPECT_TRUE(shown(section().signedOutView()));
  ASSERT_TRUE(spinUntil([&] { return secrets.idle(); }));
  EXPECT_FALSE(AccountKeychain(keychain).load());

  // Sign in again, then delete the account after saying yes.
  sheet = &useEmail();
  type(sheet->emailField(), u"Ada@example.org"_s);
  type(sheet->passwordField(), u"analytical engine"_s);
  click(sheet->primaryButton());
  ASSERT_TRUE(sheetClosed());
  ASSERT_TRUE(spinUntil([&] { return rankingNames().size() == 2; }))
      << "reloads started " << account().friendsReloadStarted() << ", done "
      << account().friendsReloadDone() << ", week " << account().week().size()
      << ", message: " << account().message().value_or(QString()).toStdString();
  EXPECT_TRUE(section().accountBox()->isOpen()) << "the box stays as the user left it";
  click(section().accountBox()->deleteButton());
  QMessageBox* alert = section().deleteAlert();
  ASSERT_NE(alert, nullptr);
  QAbstractButton* remove = nullptr;
  for (QAbstractButton* button : alert->buttons()) {
    if (alert->buttonRole(button) == QMessageBox::DestructiveRole) {
      remove = button;
    }
  }
  ASSERT_NE(remove, nullptr);
  click(remove);
  ASSERT_TRUE(spinUntil([&] { return !account().isSignedIn(); }));
  ASSERT_TRUE(idle());
  EXPECT_EQ(section().message()->text(), u"Your account and its data are deleted."_s);
  EXPECT_EQ(server->user(ada), nullptr);
  EXPECT_TRUE(
      server->friendships().empty() ||
      std::none_of(server->friendships().begin(), server->friendships().end(),
                   [&](const auto& f) { return f.requester == ada || f.addressee == ada; }));
  EXPECT_NE(server->user(linus), nullptr);
  render(u"flow-deleted"_s);
}

}  // namespace
}  // namespace oskavel::test

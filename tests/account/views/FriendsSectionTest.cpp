// The friends section in the Activity window, drawn offscreen in each account state,
// driven by the real account client against the backend's stand-in; the pictures go
// to the build folder for review.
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

// Each test gets a new fixture, so the server, Keychain and client are never shared between tests.
// The client is built once, on the first call of account(), which open() triggers when the window
// asks for its friends section. Whatever the client reads at that moment, such as `configured` or
// a session in the Keychain, must therefore be set up before open().
class FriendsSectionTest : public ::testing::Test, public FriendsFixture {};

TEST_F(FriendsSectionTest, WithoutABackendItSaysSoAndNothingTriesTheNetwork) {
  // Has to precede open(): account() turns it into an empty base URL while building the client and
  // does not look at it again.
  configured = false;
  signedInUser("ada@example.org", "Ada", "ADA7Q2");  // a session from an earlier build
  open();
  // Both calls are invitations to go online, made on top of what opening the window does; pending
  // events then run so that a queued request would have been counted by the time of the checks.
  account().start();
  account().refresh(true);
  processPendingEvents();
  render(u"friends-not-set-up"_s);

  EXPECT_TRUE(shown(window->view().friendsPlace()));
  EXPECT_EQ(section().title()->text(), u"Friends"_s);
  SignedOutView& out = *section().signedOutView();
  EXPECT_TRUE(shown(&out));
  EXPECT_TRUE(shown(out.notSetUp()));
  EXPECT_EQ(
      out.notSetUp()->text(),
      u"This copy of Oskavel has no account server set up, so there is nothing to sign in to."_s);
  EXPECT_FALSE(shown(out.buttons()));
  EXPECT_FALSE(shown(section().signedInView()));
  EXPECT_FALSE(shown(section().refreshButton()));
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(FriendsSectionTest, SignedOutOffersTheThreeWaysIn) {
  open();
  render(u"friends-signed-out"_s);

  EXPECT_EQ(section().title()->text(), u"Friends"_s);
  EXPECT_FALSE(shown(section().refreshButton()));
  SignedOutView& out = *section().signedOutView();
  EXPECT_EQ(out.about()->text(),
            u"Compare your week with friends and race them in Oskavel games. An account is "
            u"optional: everything else works without one."_s);
  EXPECT_EQ(out.appleButton()->text(), u"Sign in with Apple"_s);
  EXPECT_EQ(out.googleButton()->text(), u"Sign in with Google"_s);
  EXPECT_EQ(out.emailButton()->text(), u"Use Email\u2026"_s);
  // One kind of button: one height, the style's own padding, one spacing.
  const QPushButton* buttons[] = {out.appleButton(), out.googleButton(), out.emailButton()};
  for (const QPushButton* button : buttons) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(button->isEnabled());
    // Measured against a new button in the running style rather than a pixel number, so the check
    // holds under whichever style and font the test machine has.
    EXPECT_EQ(button->height(), QPushButton(u"Sign in"_s).sizeHint().height());
    EXPECT_GE(button->width(), button->sizeHint().width()) << "its text clear of its border";
    EXPECT_EQ(button->font().weight(), out.googleButton()->font().weight());
  }
  // QRect::right() is x + width - 1, hence the extra 1. A button at x 0 that is 100 wide has
  // right() 99; with the next one at x 108 the gap is 108 - 99 - 1 = 8.
  EXPECT_EQ(out.googleButton()->x() - out.appleButton()->geometry().right() - 1,
            SignedOutView::buttonSpacing);
  EXPECT_EQ(out.emailButton()->x() - out.googleButton()->geometry().right() - 1,
            SignedOutView::buttonSpacing);
  EXPECT_FALSE(out.appleButton()->icon().isNull()) << "the apple mark";
  EXPECT_FALSE(shown(out.progress()));
  EXPECT_FALSE(shown(out.linkNote()));
  EXPECT_FALSE(shown(out.notSetUp()));
  EXPECT_FALSE(shown(out.browserWait()));
  EXPECT_FALSE(shown(section().message()));
  EXPECT_EQ(links.asked.back(), "oskavel");
  EXPECT_TRUE(server->requests().empty()) << "signed out, nothing is asked of the backend";

  // Its place: the third section, 22 points below the chart, in the column's width.
  const QWidget* place = window->view().friendsPlace();
  const QWidget* content = window->view().content();
  // Both positions are mapped to the content widget because y() alone is relative to each widget's
  // own parent, and the two need not share one.
  EXPECT_EQ(place->mapTo(content, QPoint()).y(),
            window->view().chart()->mapTo(content, QPoint()).y() +
                window->view().chart()->height() + ActivityView::sectionSpacing);
  EXPECT_EQ(section().width(), content->width() - 2 * ActivityView::padding);

  const QPalette dark = darkPalette();
  window->setPalette(dark);
  render(u"friends-signed-out-dark"_s);

  // In the narrowest window the buttons wrap rather than widen it.
  window->setPalette(QPalette());
  // render() settles the layout after the resize, so cutParts() measures the narrow window and not
  // the previous geometry. Comparing with an empty list makes a failure print the parts that were
  // cut.
  window->resize(window->minimumSize());
  render(u"friends-signed-out-minimum-size"_s);
  EXPECT_EQ(cutParts(window->view()), std::vector<std::string>{});
}

TEST_F(FriendsSectionTest, WithoutTheDesktopEntryTheBrowserWaysSaySoInsteadOfWaitingInVain) {
  links.registered = false;
  open();
  render(u"friends-no-desktop-entry"_s);

  SignedOutView& out = *section().signedOutView();
  EXPECT_TRUE(shown(out.linkNote()));
  EXPECT_EQ(out.linkNote()->text(),
            u"Apple and Google sign-in return from the browser only to an installed Oskavel, "
            u"and this copy isn't installed yet. Install Oskavel, or use email."_s);
  EXPECT_FALSE(out.appleButton()->isEnabled());
  EXPECT_FALSE(out.googleButton()->isEnabled());
  EXPECT_TRUE(out.emailButton()->isEnabled());
  EXPECT_TRUE(browser.opened.empty());

  // Installed while the window was closed: the next showing asks again.
  links.registered = true;
  // Changing `registered` notifies nobody; hiding and presenting the window is what leads to the
  // new question. `out` stays valid because the section is kept, not rebuilt.
  window->hide();
  window->present();
  settle();
  EXPECT_FALSE(shown(out.linkNote()));
  EXPECT_TRUE(out.googleButton()->isEnabled());
}

TEST_F(FriendsSectionTest, BothBrowserButtonsRunTheSameSignInAndTheCallbackSignsIn) {
  // The id is what redirect() later uses to choose who signs in; the password plays no part in
  // this test.
  const std::string id = server->addUser("ada@example.org", password, true, "Ada", "ADA7Q2");
  open();
  struct Case {
    const char* provider;
    // A function rather than a pointer, so the button is looked up when its case runs.
    std::function<QAbstractButton*()> button;
  };
  const Case cases[] = {
      {"apple", [this] { return section().signedOutView()->appleButton(); }},
      {"google", [this] { return section().signedOutView()->googleButton(); }},
  };
  // The order matters. Apple is cancelled and leaves the section signed out, which Google needs to
  // start from; Google then completes the sign-in and the signed-out view goes away, so no case
  // could follow it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider);
    // Emptied for each case so that the count of 1 below belongs to this click alone.
    browser.opened.clear();
    click(c.button());
    // An ASSERT that fails inside click() only returns from click(), not from the test. This one
    // stops the test before opened[0] is read from an empty list.
    ASSERT_EQ(browser.opened.size(), 1u);
    const QUrl page(QString::fromStdString(browser.opened[0]));
    EXPECT_EQ(QUrlQuery(page).queryItemValue(u"provider"_s), QString::fromLatin1(c.provider));

    // Waiting for the browser: the buttons rest, the wheel turns, "Cancel" gives up.
    SignedOutView& out = *section().signedOutView();
    EXPECT_TRUE(shown(out.progress()));
    EXPECT_TRUE(out.progress()->isTurning());
    EXPECT_FALSE(out.buttons()->isEnabled());
    EXPECT_TRUE(shown(out.browserWait()));
    // The std::string makes this a comparison of characters; two const char* would be compared by
    // address.
    if (c.provider == std::string("apple")) {
      render(u"friends-signing-in"_s);
      click(out.cancelButton());
      // Read with no wait in between, so the cancel has to take effect within the click itself.
      EXPECT_FALSE(account().busy());
      EXPECT_FALSE(shown(out.browserWait()));
      EXPECT_FALSE(shown(section().message())) << "a cancel ends quietly";
      continue;
    }
    const QUrl redirect = server->redirect(page, id);
    ASSERT_FALSE(redirect.isEmpty());
    ASSERT_TRUE(account().handleCallback(redirect));
    ASSERT_TRUE(rankingHas(1));
  }
  EXPECT_EQ(section().title()->text(), u"Friends this week"_s);
  EXPECT_FALSE(shown(section().signedOutView()));
}

TEST_F(FriendsSectionTest, SignedInWithNoFriendsShowsTheUsersOwnLineAndTheHint) {
  ada();
  open();
  ASSERT_TRUE(rankingHas(1));
  // The ranking being in does not promise that the user's own code is shown, so it gets its own
  // wait.
  ASSERT_TRUE(spinUntil([&] { return shown(section().addFriendRow()->ownCode()); }));
  render(u"friends-no-friends"_s);

  EXPECT_EQ(section().title()->text(), u"Friends this week"_s);
  EXPECT_TRUE(shown(section().refreshButton()));
  const FriendRow& me = *section().ranking()->rows()[0];
  EXPECT_EQ(me.rank()->text(), u"1"_s);
  EXPECT_EQ(me.name()->text(), u"Ada (you)"_s);
  EXPECT_EQ(me.name()->font().weight(), QFont::DemiBold);
  EXPECT_EQ(me.avatar()->name(), u"Ada"_s);
  // ada() logged 25 minutes at 60 steps each before the window opened: 25 × 60 = 1,500. The
  // figures shown come from the backend's week, so the upload must have gone out first.
  EXPECT_EQ(me.minutes()->text(), u"25 min moving"_s) << "today's upload came back in the week";
  EXPECT_EQ(me.steps()->text(), u"1,500 steps"_s);
  EXPECT_FALSE(shown(me.removeButton()));
  EXPECT_TRUE(shown(section().ranking()->hint()));
  EXPECT_EQ(section().ranking()->hint()->text(),
            u"Add a friend with their friend code to see how your weeks compare."_s);
  EXPECT_FALSE(shown(section().requests()));
  AddFriendRow& add = *section().addFriendRow();
  EXPECT_EQ(add.codeText()->text(), u"ADA7Q2"_s);
  EXPECT_EQ(add.field()->placeholderText(), u"Friend's code"_s);
  EXPECT_EQ(add.field()->width(), 120);
  EXPECT_FALSE(add.addButton()->isEnabled());
  EXPECT_FALSE(section().accountBox()->isOpen());
  EXPECT_FALSE(shown(section().accountBox()->content()));
  // The one row is Ada's upload for today; nothing else was recorded on this server.
  EXPECT_EQ(server->dailyRows().size(), 1u);
}

TEST_F(FriendsSectionTest, RankingRequestsAndTheAccountBox) {
  adaWithFriends();
  open();
  // Four rows are Ada, Linus, Margaret and Ken. Grace and Barbara are left out because their
  // friendships are not accepted yet.
  ASSERT_TRUE(rankingHas(4));
  ASSERT_TRUE(spinUntil([&] { return section().requests()->rows().size() == 1; }));
  click(section().accountBox()->header());
  // The name field is filled from the profile, so an empty field means it has not arrived; the
  // checks of the box below rely on this wait.
  ASSERT_TRUE(spinUntil([&] { return !section().accountBox()->nameField()->text().isEmpty(); }));
  render(u"friends-ranking"_s);

  struct Line {
    QString rank, name, minutes, steps;
    bool remove;
  };
  // Linus's 95 minutes read as 1 h 35 min, and count although they were recorded a day earlier
  // than the others'. Ken has 30 minutes on record, more than Ada's 25, yet comes last with no
  // figures because his sharing is off. Margaret's single step checks the singular.
  const Line expected[] = {
      {u"1"_s, u"Linus"_s, u"1 h 35 min moving"_s, u"12,345 steps"_s, true},
      {u"2"_s, u"Ada (you)"_s, u"25 min moving"_s, u"1,500 steps"_s, false},
      {u"3"_s, u"Margaret"_s, u"1 min moving"_s, u"1 step"_s, true},
      {u"4"_s, u"Ken"_s, QString(), u"Activity private"_s, true},
  };
  const auto rows = section().ranking()->rows();
  // rankingHas(4) has already held, so i stays within the four expected lines.
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->rank()->text(), expected[i].rank);
    EXPECT_EQ(rows[i]->name()->text(), expected[i].name);
    EXPECT_EQ(rows[i]->minutes()->text(), expected[i].minutes);
    EXPECT_EQ(rows[i]->steps()->text(), expected[i].steps);
    EXPECT_EQ(shown(rows[i]->removeButton()), expected[i].remove);
    EXPECT_EQ(rows[i]->steps()->width(), FriendRow::stepsWidth);
    // The steps line up in one column, the user's own line included.
    EXPECT_EQ(rows[i]->steps()->mapTo(&section(), QPoint()).x(),
              rows[0]->steps()->mapTo(&section(), QPoint()).x());
  }
  EXPECT_FALSE(shown(section().ranking()->hint()));
  const RequestRow& grace = *section().requests()->rows()[0];
  EXPECT_EQ(grace.text()->text(), u"Grace wants to be friends"_s);
  EXPECT_EQ(grace.declineButton()->text(), u"Decline"_s);
  EXPECT_EQ(grace.acceptButton()->text(), u"Accept"_s);
  // This counts Barbara, whom Ada asked; Grace's request goes the other way and appears as a row
  // instead.
  EXPECT_EQ(section().requests()->waiting()->text(), u"1 request is waiting for an answer."_s);

  AccountBox& box = *section().accountBox();
  EXPECT_EQ(box.nameField()->text(), u"Ada"_s);
  EXPECT_EQ(box.nameField()->placeholderText(), u"Your name"_s);
  EXPECT_FALSE(box.saveButton()->isEnabled()) << "the profile's own name";
  EXPECT_TRUE(box.shareSwitch()->isChecked());
  EXPECT_EQ(box.shareSwitch()->text(), u"Share my activity with friends"_s);
  EXPECT_EQ(box.shareNote()->text(),
            u"When on, friends see your steps and minutes moving this week. When off, they see "
            u"only your name. Never your sessions, your email or anything from Apple Health."_s);
  EXPECT_EQ(box.email()->text(), u"ada@example.org"_s);
  EXPECT_EQ(box.signOutButton()->text(), u"Sign Out"_s);
  EXPECT_EQ(box.deleteButton()->text(), u"Delete Account\u2026"_s);

  const QPalette dark = darkPalette();
  window->setPalette(dark);
  render(u"friends-ranking-dark"_s);
}

TEST_F(FriendsSectionTest, AtTheWindowsMinimumSizeNothingIsCut) {
  adaWithFriends();
  open();
  ASSERT_TRUE(rankingHas(4));
  ASSERT_TRUE(spinUntil([&] { return section().requests()->rows().size() == 1; }));
  // Opened so that the account box's content is on show too when the cut parts are looked for.
  click(section().accountBox()->header());
  window->resize(window->minimumSize());
  render(u"friends-minimum-size"_s);

  EXPECT_EQ(window->size(), QSize(480, 520));
  EXPECT_EQ(cutParts(window->view()), std::vector<std::string>{});
  // The content is no wider than the viewport, so there is nothing to scroll sideways.
  EXPECT_LE(window->view().widget()->width(), window->view().viewport()->width());
}

TEST_F(FriendsSectionTest, NamesFromTheBackendStayPlainAndOnOneLine) {
  const std::string me = ada();
  const std::string markup = "<a href='x'>Eve</a> <img src=x>";
  // One name carries three hazards: markup that a rich-text label would interpret, 300 letters
  // without a place to break, and a line break.
  const std::string eve = server->addUser(
      "eve@example.org", "pw", true, markup + std::string(300, 'w') + "\nsecond line", "EVE0001");
  server->befriend(me, eve, true);
  const std::string mallory =
      server->addUser("mallory@example.org", "pw", true, "<b>" + std::string(200, 'm'), "MAL0001");
  // Mallory is the one asking, so this long name lands in a request row, while Eve's accepted
  // friendship puts hers in the ranking.
  server->befriend(mallory, me, false);
  open();
  ASSERT_TRUE(rankingHas(2));
  ASSERT_TRUE(spinUntil([&] { return section().requests()->rows().size() == 1; }));
  render(u"friends-long-names"_s);

  // Row 0 is Ada with her 25 minutes; Eve has nothing recorded and follows her.
  const FriendRow& row = *section().ranking()->rows()[1];
  // The tags must appear as typed characters. Only the start is compared, so the check does not
  // depend on how the long tail is shown.
  EXPECT_TRUE(row.name()->text().startsWith(QString::fromStdString(markup)));
  EXPECT_EQ(row.name()->textFormat(), Qt::PlainText);
  EXPECT_FALSE(row.name()->wordWrap());
  EXPECT_FALSE(row.name()->text().contains(QLatin1Char('\n')));
  EXPECT_EQ(row.height(), section().ranking()->rows()[0]->height()) << "one line, as the others";
  EXPECT_EQ(section().requests()->rows()[0]->text()->textFormat(), Qt::PlainText);
  // An unwrapped name this long asks for far more room than the window has; neither the window nor
  // the section may grow to give it.
  EXPECT_EQ(window->width(), ActivityWindow::initialWidth) << "the window keeps its width";
  EXPECT_EQ(section().width(), window->view().content()->width() - 2 * ActivityView::padding);
  EXPECT_TRUE(row.removeButton()->geometry().right() <= row.width());
}

}  // namespace
}  // namespace oskavel::test

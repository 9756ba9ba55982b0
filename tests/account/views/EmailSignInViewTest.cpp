// The e-mail sign-in sheet over the Activity window: every step's texts and rules,
// drawn offscreen, and each way through it against the backend's stand-in.
#include <gtest/gtest.h>

#include "support/qt/QtPrinters.h"

#include <QLayout>

#include "FriendsFixture.h"
#include "ui/ActivityLabel.h"
#include "ui/BusyIndicator.h"
#include "ui/LinkButton.h"

namespace oskavel::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using Step = EmailSignInView::Step;

// Tests work on one of two sheets: the section's own, opened through its button by sheet() and
// watched by closed(), or a free-standing one from codesSheet(). The window, the account, the
// server and the helpers for typing, clicking and waiting come from FriendsFixture.
class EmailSignInViewTest : public ::testing::Test, public FriendsFixture {
 protected:
  // Clicks the button only while the section holds no sheet, so repeated calls in a test give the
  // same one. Once closed() has returned true, call it again for a fresh sheet instead of using
  // the old reference.
  EmailSignInView& sheet() {
    if (!section().emailSheet()) {
      click(section().signedOutView()->emailButton());
    }
    EmailSignInView* shown = section().emailSheet();
    EXPECT_NE(shown, nullptr);
    return *shown;
  }

  // A sheet of its own, for the way in which the backend mails codes.
  std::unique_ptr<EmailSignInView> codesSheet() {
    // The section knows nothing of this sheet, so section().emailSheet() and closed() can't follow
    // it. The caller owns it, and tests wait for isVisible() to turn false instead.
    EmailSignInView::Options options;
    options.emailCodes = true;
    options.retryEvery = std::chrono::milliseconds(40);
    auto made = std::make_unique<EmailSignInView>(account(), window.get(), options);
    made->open();
    return made;
  }

  // Waits for the section to let go of its sheet, not just for the sheet to hide. The result has
  // to be asserted, or a sheet that stays open goes unnoticed.
  bool closed() {
    return spinUntil([this] { return section().emailSheet() == nullptr; });
  }

  // The key goes to the given field, not to the sheet, so Return and Escape must find their way
  // from there to the sheet's buttons.
  static void press(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }
};

TEST_F(EmailSignInViewTest, EveryStepHasItsTitleFieldsAndButton) {
  open();
  EmailSignInView& s = sheet();
  // Typed before any step is shown, because the intros of the code and reset-code steps quote the
  // address, capitals included.
  type(s.emailField(), u"Ada@Example.org"_s);
  struct Case {
    Step step;
    const char* name;
    QString title, primary;
    // A widget in neither list isn't checked for that step; sign-up, for one, says nothing about
    // the resend link.
    std::vector<QWidget*> shows;
    std::vector<QWidget*> hides;
  };
  const Case cases[] = {
      {Step::signIn,
       "sign-in",
       u"Sign in with email"_s,
       u"Sign In"_s,
       {s.emailField(), s.passwordField(), s.createLink()},
       {s.codeField(), s.newPasswordField(), s.forgotLink(), s.intro(), s.resendLink()}},
      {Step::signUp,
       "sign-up",
       u"Create an Oskavel account"_s,
       u"Create Account"_s,
       {s.emailField(), s.passwordField(), s.haveAccountLink()},
       {s.createLink(), s.codeField(), s.intro()}},
      {Step::code,
       "code",
       u"Check your email"_s,
       u"Sign In"_s,
       {s.intro(), s.waiting(), s.resendLink()},
       {s.emailField(), s.passwordField(), s.codeField()}},
      {Step::forgot,
       "forgot",
       u"Reset your password"_s,
       u"Send Code"_s,
       {s.intro(), s.emailField()},
       {s.passwordField(), s.codeField()}},
      {Step::resetCode,
       "reset-code",
       u"Reset your password"_s,
       u"Continue"_s,
       {s.intro(), s.codeField()},
       {s.emailField(), s.passwordField()}},
      {Step::newPassword,
       "new-password",
       u"Choose a new password"_s,
       u"Save Password"_s,
       {s.newPasswordField()},
       {s.emailField(), s.passwordField(), s.codeField(), s.intro()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // go() jumps straight to a step, so none of them needs an account or a mailed code. Pending
    // events run next so that the layout has settled before visibility and size are read.
    s.go(c.step);
    processPendingEvents();
    EXPECT_EQ(s.step(), c.step);
    EXPECT_EQ(s.titleLabel()->text(), c.title);
    EXPECT_EQ(s.primaryButton()->text(), c.primary);
    EXPECT_TRUE(s.primaryButton()->isDefault());
    EXPECT_EQ(s.cancelButton()->text(), u"Cancel"_s);
    for (QWidget* w : c.shows) {
      EXPECT_TRUE(shown(w)) << w->metaObject()->className();
    }
    for (QWidget* w : c.hides) {
      EXPECT_FALSE(shown(w)) << w->metaObject()->className();
    }
    // The width is the same for every step while the height varies: it must reach the layout's
    // minimum, or the step's rows would be squeezed.
    EXPECT_EQ(s.width(), EmailSignInView::sheetWidth);
    EXPECT_GE(s.height(), s.layout()->totalMinimumSize().height());
    saveRender(s, QStringLiteral("email-") + QString::fromLatin1(c.name));
  }
  // This sheet is in the mode that mails links, so the code step asks for a click and, as its case
  // above says, hides the code field.
  s.go(Step::code);
  EXPECT_EQ(s.intro()->text(),
            u"We sent an email to Ada@Example.org. Click \u201CConfirm email address\u201D in it. "
            u"Oskavel signs you in as soon as you have."_s);
  EXPECT_EQ(s.resendLink()->text(), u"Send the email again"_s);
  s.go(Step::forgot);
  EXPECT_EQ(s.intro()->text(), u"We'll email you a code to choose a new password."_s);
  s.go(Step::resetCode);
  EXPECT_EQ(s.intro()->text(), u"Type the code we sent to Ada@Example.org."_s);
  // Sign-up and sign-in share one password field, so its placeholder has to change with the step:
  // only a password being chosen carries the minimum length.
  s.go(Step::signUp);
  EXPECT_EQ(s.passwordField()->placeholderText(), u"Password (at least 8 characters)"_s);
  s.go(Step::signIn);
  EXPECT_EQ(s.passwordField()->placeholderText(), u"Password"_s);
  EXPECT_EQ(s.createLink()->text(), u"New to Oskavel? Create an account"_s);
  EXPECT_EQ(s.passwordField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(s.newPasswordField()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(s.newPasswordField()->placeholderText(), u"New password (at least 8 characters)"_s);

  // The sheet gets the palette as well as the window, since Qt doesn't by default hand a parent's
  // palette down to a child that is a window of its own.
  const QPalette dark = darkPalette();
  window->setPalette(dark);
  s.setPalette(dark);
  // Setting the message on the account gives the sheet an error to draw without a failed call to
  // the server.
  account().setMessage(u"That email and password don't match."_s);
  processPendingEvents();
  saveRender(s, u"email-sign-in-error-dark"_s);
}

TEST_F(EmailSignInViewTest, PrimaryButtonWaitsForWhatItsStepNeeds) {
  open();
  EmailSignInView& s = sheet();
  struct Case {
    Step step;
    QString email, password, code, newPassword;
    bool enabled;
  };
  // The length rule holds only where a password is chosen: one character is enough to sign in,
  // while sign-up refuses seven and takes eight. Reset codes count digits, so "1 2 3 4 5 6" has
  // its six and "12345a" only five. The last password is 12 UTF-16 units long but reads as eight
  // characters, four of them typed as a letter plus a separate accent.
  const Case cases[] = {
      {Step::signIn, u"ada@example.org"_s, u"x"_s, {}, {}, true},
      {Step::signIn, u"ada@example"_s, u"x"_s, {}, {}, false},
      {Step::signIn, u"ada@example.org"_s, {}, {}, {}, false},
      {Step::signUp, u"ada@example.org"_s, u"1234567"_s, {}, {}, false},
      {Step::signUp, u"ada@example.org"_s, u"12345678"_s, {}, {}, true},
      {Step::signUp, u"ada@example"_s, u"12345678"_s, {}, {}, false},
      {Step::code, u"ada@example.org"_s, {}, {}, {}, true},
      {Step::forgot, u"ada@example"_s, {}, {}, {}, false},
      {Step::forgot, u"ada@example.org"_s, {}, {}, {}, true},
      {Step::resetCode, {}, {}, u"1 2 3 4 5 6"_s, {}, true},
      {Step::resetCode, {}, {}, u"12345a"_s, {}, false},
      {Step::newPassword, {}, {}, {}, u"1234567"_s, false},
      {Step::newPassword,
       {},
       {},
       {},
       u"\u00E9\u00E9\u00E9\u00E9e\u0301e\u0301e\u0301e\u0301"_s,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email.toStdString() + "/" + c.password.toStdString() + "/" +
                 c.code.toStdString() + " step " + std::to_string(static_cast<int>(c.step)));
    s.go(c.step);
    // All four fields are set in every round, blank ones too, so nothing left from the case before
    // can enable the button.
    s.emailField()->setText(c.email);
    s.passwordField()->setText(c.password);
    s.codeField()->setText(c.code);
    s.newPasswordField()->setText(c.newPassword);
    EXPECT_EQ(s.primaryButton()->isEnabled(), c.enabled);
  }
  // Neither changing steps nor filling fields may call the backend. The code case has no password,
  // and without one the quiet retry sends nothing either.
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(EmailSignInViewTest, WrongPasswordStaysWithTheMessageAndEverythingTyped) {
  server->addUser("ada@example.org", password);
  open();
  EmailSignInView& s = sheet();
  type(s.emailField(), u"  Ada@Example.ORG "_s);
  type(s.passwordField(), u"wrong horse"_s);
  press(s.passwordField(), Qt::Key_Return);  // the default button answers
  // The checks below need the answer: until the account is idle, the message and the list of
  // requests may be incomplete.
  ASSERT_TRUE(idle());
  EXPECT_EQ(s.step(), Step::signIn);
  EXPECT_EQ(s.message()->text(), u"That email and password don't match."_s);
  EXPECT_TRUE(shown(s.message()));
  EXPECT_EQ(s.message()->tone(), ActivityStyle::Tone::warning);
  EXPECT_EQ(s.emailField()->text(), u"  Ada@Example.ORG "_s);
  EXPECT_EQ(s.passwordField()->text(), u"wrong horse"_s);
  // Exactly one request shows that Return triggered the button once. The address is normalised
  // only for sending, which is why the field above still has its blanks and capitals.
  const auto tries = server->requestsTo(u"auth/v1/token"_s);
  ASSERT_EQ(tries.size(), 1u);
  EXPECT_EQ(tries[0].json()["email"], "ada@example.org") << "sent trimmed and lower-cased";
  saveRender(s, u"email-sign-in-error"_s);

  // type() replaces what the field held; added to "wrong horse", the right password would be
  // refused as well.
  type(s.passwordField(), QString::fromLatin1(password));
  click(s.primaryButton());
  ASSERT_TRUE(closed());
  EXPECT_TRUE(account().isSignedIn());
}

TEST_F(EmailSignInViewTest, SignUpWaitsForTheLinkAndSignsInOnceItIsClicked) {
  open();
  EmailSignInView& s = sheet();
  click(s.createLink());
  EXPECT_EQ(s.step(), Step::signUp);
  type(s.emailField(), u"Grace@Example.org"_s);
  type(s.passwordField(), u"hopper1906"_s);
  click(s.primaryButton());
  // The step changes only when the answer to the sign-up arrives, so it has to be waited for. From
  // then on the sheet keeps trying to sign in with the address and password still in its fields.
  ASSERT_TRUE(spinUntil([&] { return s.step() == Step::code; }));
  ASSERT_TRUE(idle());
  EXPECT_TRUE(s.retrying());
  EXPECT_TRUE(shown(s.waiting()));
  saveRender(s, u"email-waiting-for-link"_s);

  // "Sign In" before the link: told to click it first.
  click(s.primaryButton());
  ASSERT_TRUE(spinUntil([&] {
    return s.message()->text() == u"Not confirmed yet: click the link in the email first."_s;
  }));
  EXPECT_EQ(s.step(), Step::code);

  click(s.resendLink());
  // The text is set during the click itself, before the request reaches the server, so it's
  // checked without waiting while the request below needs spinUntil.
  EXPECT_EQ(s.message()->text(), u"Email sent again."_s) << "at once, without waiting";
  ASSERT_TRUE(spinUntil([&] { return !server->requestsTo(u"auth/v1/resend"_s).empty(); }));
  EXPECT_EQ(server->requestsTo(u"auth/v1/resend"_s).back().json()["email"], "grace@example.org")
      << "the resend link sends the address as sign-up did";

  // The quiet retry notices the confirmation by itself.
  server->confirm("grace@example.org");
  // Nothing is clicked after the confirmation: the next retry succeeds, signs in and closes the
  // sheet.
  ASSERT_TRUE(closed());
  EXPECT_TRUE(account().isSignedIn());
  // A new account has no friends yet, so the ranking holds just the user's own line.
  ASSERT_TRUE(spinUntil([&] { return section().ranking()->rows().size() == 1; }));
}

// Both resend links send the address trimmed and lower-cased, as sign-up sent it; the
// sheet goes on showing it as typed.
TEST_F(EmailSignInViewTest, ResendLinksSendTheNormalisedAddress) {
  open();
  for (const bool codes : {false, true}) {
    SCOPED_TRACE(codes ? "mailed codes" : "mailed links");
    EmailSignInView::Options options;
    options.emailCodes = codes;
    // This sheet lives for one round of the loop and isn't the section's. The idle() at the end of
    // the round lets the resend finish before the sheet is destroyed.
    EmailSignInView s(account(), window.get(), options);
    s.open();
    const QString typed = u"  New.User@Example.com "_s;
    type(s.emailField(), typed);
    s.go(Step::code);
    // The server keeps the requests of the first round, so the second has to wait for the count to
    // grow; a check for "not empty" would pass at once and read the old request.
    const size_t before = server->requestsTo(u"auth/v1/resend"_s).size();
    click(s.resendLink());
    EXPECT_EQ(s.message()->text(), codes ? u"New code sent."_s : u"Email sent again."_s);
    ASSERT_TRUE(spinUntil([&] { return server->requestsTo(u"auth/v1/resend"_s).size() > before; }));
    EXPECT_EQ(server->requestsTo(u"auth/v1/resend"_s).back().json()["email"],
              "new.user@example.com");
    EXPECT_EQ(s.emailField()->text(), typed);
    EXPECT_TRUE(s.intro()->text().contains(typed)) << s.intro()->text().toStdString();
    ASSERT_TRUE(idle());
  }
}

TEST_F(EmailSignInViewTest, RetrySkipsWithoutAPasswordAndWhileACallRuns) {
  // The last argument leaves the address unconfirmed. Signing in with the right password then
  // leads to the code step and mails again by itself, without a click on the resend link.
  server->addUser("ken@example.org", password, false);
  open();
  EmailSignInView& s = sheet();
  type(s.emailField(), u"ken@example.org"_s);
  type(s.passwordField(), QString::fromLatin1(password));
  click(s.primaryButton());
  ASSERT_TRUE(spinUntil([&] { return s.step() == Step::code; }));
  EXPECT_EQ(s.message()->text(), u"Confirm your email first: we sent you the email again."_s);
  ASSERT_TRUE(spinUntil([&] { return !server->requestsTo(u"auth/v1/resend"_s).empty(); }));
  EXPECT_EQ(server->requestsTo(u"auth/v1/resend"_s)[0].json()["email"], "ken@example.org");

  // While a call is held the retries wait their turn.
  server->hold(u"auth/v1/verify"_s);
  // The verify call is made only to keep the account busy: its answer is held, so its code doesn't
  // matter.
  account().verify("ken@example.org", "000000", false, {});
  ASSERT_TRUE(spinUntil([&] { return server->heldCount() == 1; }));
  // Retries sent before the hold land first.
  const auto settled = [&](int periods) {
    const int from = s.retryFirings();
    return spinUntil([&] { return s.retryFirings() >= from + periods; });
  };
  ASSERT_TRUE(settled(2));
  const size_t before = server->requestsTo(u"auth/v1/token"_s).size();
  ASSERT_TRUE(settled(3));
  // Lets a request sent by the last firing reach the server, so that it would show up in the
  // count.
  processPendingEvents();
  EXPECT_EQ(server->requestsTo(u"auth/v1/token"_s).size(), before);
  // The held call has to be answered before idle(), which would otherwise wait for it in vain.
  server->release();
  ASSERT_TRUE(idle());

  // The same measurement with the account free and the password blank: the timer keeps firing but
  // sends nothing, which is why putting the password back is enough to resume.
  s.passwordField()->clear();
  ASSERT_TRUE(settled(2));
  const size_t without = server->requestsTo(u"auth/v1/token"_s).size();
  ASSERT_TRUE(settled(3));
  processPendingEvents();
  EXPECT_EQ(server->requestsTo(u"auth/v1/token"_s).size(), without);
  // With the password back, the next firing tries again.
  s.passwordField()->setText(QString::fromLatin1(password));
  ASSERT_TRUE(spinUntil([&] { return server->requestsTo(u"auth/v1/token"_s).size() > without; }));
}

TEST_F(EmailSignInViewTest, CancelAndEscapeCloseWithoutACallAndTheNextSheetStartsAfresh) {
  open();
  // The second round opens its sheet after the first has typed into one and moved it to sign-up,
  // so the checks at the top prove that neither the texts nor the step carry over.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    EmailSignInView& s = sheet();
    EXPECT_EQ(s.step(), Step::signIn);
    EXPECT_TRUE(s.emailField()->text().isEmpty());
    EXPECT_TRUE(s.passwordField()->text().isEmpty());
    EXPECT_FALSE(shown(s.forgotLink())) << "the backend mails links, not codes";
    type(s.emailField(), u"ada@example.org"_s);
    type(s.passwordField(), u"secret"_s);
    click(s.createLink());
    if (escape) {
      press(s.emailField(), Qt::Key_Escape);
    } else {
      click(s.cancelButton());
    }
    ASSERT_TRUE(closed());
  }
  EXPECT_TRUE(server->requests().empty());
  EXPECT_FALSE(account().isSignedIn());
}

TEST_F(EmailSignInViewTest, WithMailedCodesTheCodeAndResetStepsRunThrough) {
  server->addUser("ada@example.org", password, false);
  open();
  auto s = codesSheet();
  EXPECT_TRUE(shown(s->forgotLink()));
  type(s->emailField(), u"ada@example.org"_s);
  type(s->passwordField(), QString::fromLatin1(password));
  click(s->primaryButton());
  ASSERT_TRUE(spinUntil([&] { return s->step() == Step::code; }));
  EXPECT_EQ(s->message()->text(), u"Confirm your email first: we sent you a new code."_s);
  EXPECT_EQ(s->intro()->text(), u"We sent a code to ada@example.org. Type it here."_s);
  EXPECT_EQ(s->primaryButton()->text(), u"Continue"_s);
  EXPECT_EQ(s->resendLink()->text(), u"Send a new code"_s);
  EXPECT_FALSE(s->primaryButton()->isEnabled());
  // The step can change before the mail has gone out, so the code is waited for separately.
  ASSERT_TRUE(spinUntil([&] { return !server->mailedCode("ada@example.org").empty(); }));
  saveRender(*s, u"email-code"_s);

  // Typed with spaces between the digits.
  QString spaced;
  // Each digit gets a blank after it, the last one too: 123456 becomes "1 2 3 4 5 6 ".
  for (char digit : server->mailedCode("ada@example.org")) {
    spaced += QLatin1Char(digit);
    spaced += QLatin1Char(' ');
  }
  type(s->codeField(), spaced);
  click(s->primaryButton());
  ASSERT_TRUE(spinUntil([&] { return !s->isVisible(); }));
  ASSERT_TRUE(account().isSignedIn());

  // Forgotten password, on a new sheet: code, new password, signed in.
  account().signOut();
  // The new sheet is built before the assignment destroys the old one. It starts at sign-in with
  // empty fields, so the address is typed again after the forgot link.
  s = codesSheet();
  click(s->forgotLink());
  type(s->emailField(), u"ada@example.org"_s);
  click(s->primaryButton());
  ASSERT_TRUE(spinUntil([&] { return s->step() == Step::resetCode; }));
  // Read only after the step has changed, when the backend has answered the request for a reset
  // code.
  type(s->codeField(), QString::fromStdString(server->mailedCode("ada@example.org")));
  click(s->primaryButton());
  ASSERT_TRUE(spinUntil([&] { return s->step() == Step::newPassword; }));
  type(s->newPasswordField(), u"battery staple"_s);
  click(s->primaryButton());
  ASSERT_TRUE(spinUntil([&] { return !s->isVisible(); }));
  EXPECT_EQ(account().message(), u"Password changed. You're signed in."_s);
  EXPECT_EQ(server->userByEmail("ada@example.org")->password, "battery staple");
}

}  // namespace
}  // namespace oskavel::test

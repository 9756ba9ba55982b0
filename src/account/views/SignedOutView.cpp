/*
 * Offers the ways to sign in and shows which of them can work right now. Two inputs decide what is
 * visible and enabled: the client's state, read afresh on each refresh(), and linksComeBack_,
 * which changes only in recheckLinks(). Browser sign-in checks the links again at the click before
 * it calls the client, while e-mail is only signalled to the owner, which opens the sheet.
 */
#include "account/views/SignedOutView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/OskavelAccount.h"
#include "account/views/AppleSignInButton.h"
#include "platform/UrlSchemeRegistry.h"
#include "ui/ActivityLabel.h"
#include "ui/BusyIndicator.h"
#include "ui/FlowRow.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

SignedOutView::SignedOutView(OskavelAccount& account, UrlSchemeRegistry* links, QWidget* parent)
    : QWidget(parent), account_(account), links_(links) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  about_ = new ActivityLabel(Text::body, Tone::secondary);
  about_->setText(
      QStringLiteral("Compare your week with friends and race them in Oskavel games. An account "
                     "is optional: everything else works without one."));
  about_->setWordWrap(true);
  column->addWidget(about_);

  // Three buttons of one kind, one height and one spacing, which wrap in a narrow
  // window rather than widen it.
  signInRow_ = new QWidget;
  auto* row = new FlowRow(buttonSpacing);
  signInRow_->setLayout(row);
  // The wheel and the Cancel button stay outside this widget, so disabling it during a call leaves
  // Cancel usable.
  buttons_ = new QWidget;  // rests as a whole while a call runs; the wheel beside it turns
  auto* three = new FlowRow(buttonSpacing);
  buttons_->setLayout(three);
  apple_ = new AppleSignInButton([this] { browserSignIn(true); });
  google_ = new QPushButton(QStringLiteral("Sign in with Google"));
  email_ = new QPushButton(QStringLiteral("Use Email\u2026"));
  google_->setAutoDefault(true);
  email_->setAutoDefault(true);
  // The cast gives the list a single element type; the Apple button is a class of its own.
  for (QPushButton* button : {static_cast<QPushButton*>(apple_), google_, email_}) {
    three->addWidget(button);
  }
  row->addWidget(buttons_);
  progress_ = new BusyIndicator(20, 0.6);
  row->addWidget(progress_);
  column->addWidget(signInRow_);

  browserWait_ = new QWidget;
  auto* wait = new QHBoxLayout(browserWait_);
  wait->setContentsMargins(0, 0, 0, 0);
  wait->setSpacing(8);
  auto* waitText = new ActivityLabel(Text::callout, Tone::secondary);
  waitText->setText(QStringLiteral("Finish signing in in your browser."));
  wait->addWidget(waitText);
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  cancel_->setAutoDefault(true);
  cancel_->setAccessibleName(QStringLiteral("Cancel sign-in"));
  wait->addWidget(cancel_);
  wait->addStretch(1);
  column->addWidget(browserWait_);

  linkNote_ = new ActivityLabel(Text::callout, Tone::warning);
  linkNote_->setText(
      QStringLiteral("Apple and Google sign-in return from the browser only to an installed "
                     "Oskavel, and this copy isn't installed yet. Install Oskavel, or use "
                     "email."));
  linkNote_->setWordWrap(true);
  column->addWidget(linkNote_);

  notSetUp_ = new ActivityLabel(Text::callout, Tone::warning);
  notSetUp_->setText(
      QStringLiteral("This copy of Oskavel has no account server set up, so there is nothing "
                     "to sign in to."));
  notSetUp_->setWordWrap(true);
  column->addWidget(notSetUp_);

  connect(google_, &QPushButton::clicked, this, [this] { browserSignIn(false); });
  connect(email_, &QPushButton::clicked, this, &SignedOutView::emailRequested);
  connect(cancel_, &QPushButton::clicked, this, [this] { account_.cancelSignIn(); });
  // Needs every widget above, because it ends in refresh(). It also replaces the default of
  // linksComeBack_ with a real answer before the view is first shown.
  recheckLinks();
}

void SignedOutView::recheckLinks() {
  // A null registry counts as links that work, and the test order keeps it from being
  // dereferenced.
  linksComeBack_ = !links_ || links_->isRegistered(OskavelAccount::callbackScheme);
  refresh();
}

void SignedOutView::browserSignIn(bool apple) {
  // The answer may be out of date by the time of the click. If the link no longer has a handler,
  // this call also disables both browser buttons and shows the note, so returning below is not
  // silent.
  recheckLinks();
  if (!linksComeBack_) {
    return;  // the note says why; the browser would have nowhere to come back to
  }
  account_.signIn(apple ? OskavelAccount::Provider::apple : OskavelAccount::Provider::google);
}

void SignedOutView::refresh() {
  const bool configured = account_.isConfigured();
  const bool busy = account_.busy();
  notSetUp_->setVisible(!configured);
  signInRow_->setVisible(configured);
  // Qt keeps a child's own enabled flag apart from its parent's. While busy all three buttons
  // rest, whatever the next two lines set; afterwards Apple and Google follow linksComeBack_
  // again. With no call running and no link handler, only e-mail can be clicked.
  buttons_->setEnabled(!busy);
  apple_->setEnabled(linksComeBack_);
  google_->setEnabled(linksComeBack_);
  progress_->setVisible(busy);
  browserWait_->setVisible(configured && account_.signInPending());
  // Held back without a server, so that the setup note stands alone and nobody is told to install
  // the application for a sign-in that could not work anyway.
  linkNote_->setVisible(configured && !linksComeBack_);
}

}  // namespace oskavel

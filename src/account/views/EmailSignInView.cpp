/*
 * Runs the e-mail sign-in sheet as a small state machine over step_. primary() sends the typed
 * fields to the account client, and the client's answers come back through callbacks that either
 * move to another step with go() or close the sheet with dismiss(). Typing and the client's change
 * signals lead to refresh(), which brings message, progress, button and height up to date. Beside
 * this, a timer that runs while the sheet is visible lets retry() notice an address confirmed by
 * link.
 */
#include "account/views/EmailSignInView.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "account/OskavelAccount.h"
#include "account/views/TextRules.h"
#include "ui/ActivityLabel.h"
#include "ui/BusyIndicator.h"
#include "ui/LinkButton.h"

namespace oskavel {

// Defined here because the header only forward-declares the account class, whose static setting
// supplies the default.
EmailSignInView::Options::Options() : emailCodes(OskavelAccount::emailCodes) {}

// The dialog belongs to the top-level window of the given widget, since a window-modal dialog
// blocks the window it is parented to. The account is held by reference and has to outlive the
// sheet.
EmailSignInView::EmailSignInView(OskavelAccount& account, QWidget* parent, Options options)
    : QDialog(parent ? parent->window() : nullptr),
      account_(account),
      options_(options),
      retry_(new QTimer(this)) {
  setWindowModality(Qt::WindowModal);
  setObjectName(QStringLiteral("EmailSignInView"));
  // Creates the widgets that the connections below, showStep() and refresh() dereference, so it
  // has to come before them.
  build();

  retry_->setInterval(options_.retryEvery);
  connect(retry_, &QTimer::timeout, this, &EmailSignInView::retry);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(primary_, &QPushButton::clicked, this, &EmailSignInView::primary);
  connect(forgot_, &QPushButton::clicked, this, [this] { go(Step::forgot); });
  connect(create_, &QPushButton::clicked, this, [this] { go(Step::signUp); });
  connect(haveAccount_, &QPushButton::clicked, this, [this] { go(Step::signIn); });
  connect(resend_, &QPushButton::clicked, this, &EmailSignInView::resend);
  for (QLineEdit* edit : {email_, password_, code_, newPassword_}) {
    connect(edit, &QLineEdit::textChanged, this, &EmailSignInView::refresh);
  }
  connect(&account_, &OskavelAccount::busyChanged, this, &EmailSignInView::refresh);
  connect(&account_, &OskavelAccount::messageChanged, this, &EmailSignInView::refresh);
  connect(&account_, &OskavelAccount::sessionChanged, this, &EmailSignInView::refresh);

  showStep();
  refresh();
}

QString EmailSignInView::title(Step step) {
  switch (step) {
    case Step::signIn:
      return QStringLiteral("Sign in with email");
    case Step::signUp:
      return QStringLiteral("Create an Oskavel account");
    case Step::code:
      return QStringLiteral("Check your email");
    case Step::forgot:
    case Step::resetCode:
      return QStringLiteral("Reset your password");
    case Step::newPassword:
      break;
  }
  // The last step breaks out of the switch to this return, so the function has a value on every
  // path while the switch still names each step.
  return QStringLiteral("Choose a new password");
}

QString EmailSignInView::primaryTitle() const {
  switch (step_) {
    case Step::signIn:
      return QStringLiteral("Sign In");
    case Step::signUp:
      return QStringLiteral("Create Account");
    case Step::code:
      return options_.emailCodes ? QStringLiteral("Continue") : QStringLiteral("Sign In");
    case Step::forgot:
      return QStringLiteral("Send Code");
    case Step::resetCode:
      return QStringLiteral("Continue");
    case Step::newPassword:
      break;
  }
  return QStringLiteral("Save Password");
}

bool EmailSignInView::validEmail(const QString& email) {
  return email.contains(QLatin1Char('@')) && email.contains(QLatin1Char('.'));
}

QString EmailSignInView::normalisedEmail(const QString& email) {
  return email.trimmed().toLower();
}

// Decides for both the button's look and primary() itself. A running call blocks every step.
// Sign-in accepts a password of any length above zero, while sign-up and the new password need 8
// characters as a reader counts them. In link mode the code step has nothing to type, so it is
// enabled at once.
bool EmailSignInView::primaryEnabled() const {
  if (account_.busy()) {
    return false;
  }
  const bool email = validEmail(email_->text());
  switch (step_) {
    case Step::signIn:
      return email && !password_->text().isEmpty();
    case Step::signUp:
      return email && TextRules::graphemes(password_->text()) >= shortestPassword;
    case Step::code:
      return !options_.emailCodes || TextRules::digits(code_->text()) >= codeDigits;
    case Step::forgot:
      return email;
    case Step::resetCode:
      return TextRules::digits(code_->text()) >= codeDigits;
    case Step::newPassword:
      break;
  }
  return TextRules::graphemes(newPassword_->text()) >= shortestPassword;
}

bool EmailSignInView::retrying() const {
  return retry_->isActive();
}

// The code field serves both the sign-up and the reset step, so it is emptied between them. step_
// has to change before showStep(), which reads it. Since the message is cleared here, a caller
// that wants one on the new step has to set it after this call.
void EmailSignInView::go(Step step) {
  account_.setMessage(std::nullopt);
  code_->clear();
  step_ = step;
  showStep();
  refresh();
}

void EmailSignInView::dismiss() {
  // An answer that arrives when the sheet is already hidden does not finish the dialog a second
  // time.
  if (isVisible()) {
    done(QDialog::Accepted);
  }
}

void EmailSignInView::refresh() {
  const auto& message = account_.message();
  message_->showText(message.value_or(QString()));
  message_->setVisible(message.has_value());
  progress_->setVisible(account_.busy());
  primary_->setEnabled(primaryEnabled());
  // Comes last because showing or hiding the message and the progress indicator changes the height
  // that is needed.
  fit();
}

// The address as sign-up sent it: the one typed stays in the field and the texts.
void EmailSignInView::resend() {
  account_.resendCode(normalisedEmail(email_->text()).toStdString());
  account_.setMessage(options_.emailCodes ? QStringLiteral("New code sent.")
                                          : QStringLiteral("Email sent again."));
}

void EmailSignInView::primary() {
  // The method is public and can be called without the button, so the condition is checked again
  // here.
  if (!primaryEnabled()) {
    return;
  }
  const std::string email = normalisedEmail(email_->text()).toStdString();
  const std::string password = password_->text().toStdString();
  // A call's answer may come after the sheet has closed (and gone): what it does to
  // the client still happens, what it does to the sheet only while the sheet is there.
  QPointer<EmailSignInView> self(this);
  // The callbacks capture the client through this local reference instead of through the sheet, so
  // they can still set its message once the sheet has been destroyed.
  OskavelAccount& account = account_;
  const bool codes = options_.emailCodes;
  const auto close = [self] {
    if (self) {
      self->dismiss();
    }
  };
  const auto goTo = [self](Step step) {
    if (self) {
      self->go(step);
    }
  };

  switch (step_) {
    case Step::signIn:
      account.signIn(
          email, password, false,
          [&account, email, codes, close, goTo](OskavelAccount::EmailResult result) {
            if (result == OskavelAccount::EmailResult::done) {
              close();
            } else if (result == OskavelAccount::EmailResult::needsCode) {
              account.resendCode(email);
              account.setMessage(std::nullopt);
              // go() clears the message, so the text explaining the new step is set after it. If
              // the sheet is gone, goTo does nothing and the client still gets the message.
              goTo(Step::code);
              account.setMessage(
                  codes ? QStringLiteral("Confirm your email first: we sent you a new code.")
                        : QStringLiteral("Confirm your email first: we sent you the email again."));
            }
          });
      break;
    case Step::signUp:
      account.signUp(email, password, [&account, close, goTo](bool awaitingConfirmation) {
        // There are three outcomes: an address still to be confirmed leads to the code step, a
        // sign-up that signed in at once closes the sheet, and otherwise the sheet stays where it
        // is.
        if (awaitingConfirmation) {
          goTo(Step::code);
        } else if (account.isSignedIn()) {
          close();
        }
      });
      break;
    case Step::code:
      if (codes) {
        // The third argument is false for confirming a new address and true for a password reset
        // below. Success closes the sheet here, but there it leads on to the new password.
        account.verify(email, code_->text().toStdString(), false, [close](bool signedIn) {
          if (signedIn) {
            close();
          }
        });
      } else {
        // With a link there is no code to send, so the button signs in again with the address and
        // password still held by the hidden fields.
        account.signIn(
            email, password, false, [&account, close](OskavelAccount::EmailResult result) {
              if (result == OskavelAccount::EmailResult::done) {
                close();
              } else if (result == OskavelAccount::EmailResult::needsCode) {
                account.setMessage(
                    QStringLiteral("Not confirmed yet: click the link in the email first."));
              }
            });
      }
      break;
    case Step::forgot:
      account.sendPasswordReset(email, [goTo](bool sent) {
        if (sent) {
          goTo(Step::resetCode);
        }
      });
      break;
    case Step::resetCode:
      account.verify(email, code_->text().toStdString(), true, [goTo](bool verified) {
        if (verified) {
          goTo(Step::newPassword);
        }
      });
      break;
    case Step::newPassword:
      account.setPassword(newPassword_->text().toStdString(), [&account, close](bool saved) {
        if (saved) {
          // The message lives in the client, so it outlasts the sheet that closes next.
          account.setMessage(QStringLiteral("Password changed. You're signed in."));
          close();
        }
      });
      break;
  }
}

// The timer ticks on every step, so most of the work is deciding whether to try: only the link
// variant of the code step, with no call running and a password typed. Ticks that are skipped are
// counted too. Any result but done is ignored, and the next tick, 12 seconds later by default,
// tries again.
void EmailSignInView::retry() {
  ++firings_;
  if (step_ != Step::code || options_.emailCodes || account_.busy() ||
      password_->text().isEmpty()) {
    return;
  }
  QPointer<EmailSignInView> self(this);
  account_.signIn(normalisedEmail(email_->text()).toStdString(), password_->text().toStdString(),
                  true, [self](OskavelAccount::EmailResult result) {
                    if (result == OskavelAccount::EmailResult::done && self) {
                      self->dismiss();
                    }
                  });
}

void EmailSignInView::showEvent(QShowEvent* event) {
  // Starting here and stopping in hideEvent() ties the retries to visibility: a closed sheet sends
  // no more sign-ins, and showing it again begins a full interval.
  retry_->start();
  QDialog::showEvent(event);
}

void EmailSignInView::hideEvent(QHideEvent* event) {
  retry_->stop();
  QDialog::hideEvent(event);
}

}  // namespace oskavel

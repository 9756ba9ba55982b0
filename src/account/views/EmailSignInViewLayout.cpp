// The sheet's widgets and which of them each step shows.
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/views/EmailSignInView.h"
#include "ui/ActivityLabel.h"
#include "ui/BusyIndicator.h"
#include "ui/LinkButton.h"

namespace oskavel {

namespace {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

// The field is created without a parent. It gets one when the layout holding it joins the dialog's
// own layout, and the dialog then owns it.
QLineEdit* field(const QString& placeholder, bool secret) {
  auto* edit = new QLineEdit;
  edit->setPlaceholderText(placeholder);
  edit->setAccessibleName(placeholder);
  if (secret) {
    // Hidden, kept from the clipboard and from input methods' memories.
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                              Qt::ImhNoAutoUppercase);
  } else {
    edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                              Qt::ImhNoPredictiveText);
  }
  // Common limit for all fields; build() lowers it to 32 for the code.
  edit->setMaxLength(320);
  return edit;
}

}  // namespace

// Called once, from the constructor. It creates the widgets of all steps together, from top to
// bottom; showStep() later hides those that a step does not need, so typed text survives a change
// of step.
void EmailSignInView::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(spacing);

  title_ = new ActivityLabel(Text::title3);
  column->addWidget(title_);

  // The fields sit closer together (8) than the sheet's main parts (12), which is why they have a
  // column of their own.
  auto* fields = new QVBoxLayout;
  fields->setSpacing(8);
  intro_ = new ActivityLabel(Text::body, Tone::secondary);  // holds the address as typed
  intro_->setWordWrap(true);
  fields->addWidget(intro_);
  email_ = field(QStringLiteral("Email"), false);
  fields->addWidget(email_);
  password_ = field(QStringLiteral("Password"), true);
  fields->addWidget(password_);
  code_ = field(QStringLiteral("Code"), false);
  // This replaces the hints set by field() instead of adding to them, so the e-mail keyboard is
  // not offered for a code.
  code_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
  QFont codeFont = QApplication::font();
  codeFont.setPointSizeF(20);
  codeFont.setWeight(QFont::DemiBold);
  codeFont.setFamilies({QStringLiteral("monospace")});
  // The hint lets Qt pick another fixed-width font where no family has the name above.
  codeFont.setStyleHint(QFont::Monospace);
  code_->setFont(codeFont);
  code_->setMaxLength(32);
  fields->addWidget(code_);
  newPassword_ = field(QStringLiteral("New password (at least 8 characters)"), true);
  fields->addWidget(newPassword_);

  // One container for both links lets showStep() hide the whole line at once, including its
  // stretch. Its zero margins keep it flush with the fields.
  signInLinks_ = new QWidget;
  auto* links = new QHBoxLayout(signInLinks_);
  links->setContentsMargins(0, 0, 0, 0);
  forgot_ = new LinkButton(QStringLiteral("Forgot password?"));
  links->addWidget(forgot_);
  links->addStretch(1);
  create_ = new LinkButton(QStringLiteral("New to Oskavel? Create an account"));
  links->addWidget(create_);
  fields->addWidget(signInLinks_);
  haveAccount_ = new LinkButton(QStringLiteral("Already have an account? Sign in"));
  fields->addWidget(haveAccount_);

  waiting_ = new QWidget;
  auto* waitRow = new QHBoxLayout(waiting_);
  waitRow->setContentsMargins(0, 0, 0, 0);
  waitRow->setSpacing(8);
  waitRow->addWidget(new BusyIndicator(16, 0.5));
  auto* waitText = new ActivityLabel(Text::callout, Tone::secondary);
  waitText->setText(QStringLiteral("Waiting for you to confirm\u2026"));
  waitRow->addWidget(waitText);
  waitRow->addStretch(1);
  fields->addWidget(waiting_);
  // The wording is chosen once, as the options do not change after construction.
  resend_ = new LinkButton(options_.emailCodes ? QStringLiteral("Send a new code")
                                               : QStringLiteral("Send the email again"));
  fields->addWidget(resend_);
  column->addLayout(fields);

  message_ = new ActivityLabel(Text::callout, Tone::warning);  // the backend's texts: plain
  message_->setWordWrap(true);
  column->addWidget(message_);

  auto* buttons = new QHBoxLayout;
  progress_ = new BusyIndicator(20, 0.6);
  buttons->addWidget(progress_);
  buttons->addStretch(1);
  // Return always means the primary button, Escape "Cancel", whatever has the focus.
  cancel_ = new QPushButton(QStringLiteral("Cancel"));
  // A push button in a dialog is auto-default unless told otherwise, so Return would press this
  // one while it has the focus.
  cancel_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  // Has no text yet: showStep() sets it for each step.
  primary_ = new QPushButton;
  primary_->setDefault(true);
  buttons->addWidget(primary_);
  column->addLayout(buttons);
}

// Sets the texts, visibility and focus for step_, but not the size of the sheet; callers run
// refresh() afterwards, which fits it.
void EmailSignInView::showStep() {
  const QString typed = email_->text();
  const bool codeStep = step_ == Step::code;
  // True for the confirmation step in code mode and for the reset step in either mode. With links,
  // the confirmation step shows the waiting line instead.
  const bool typesCode = (codeStep && options_.emailCodes) || step_ == Step::resetCode;

  title_->showText(title(step_));
  setWindowTitle(title(step_));
  QString intro;
  if (codeStep && options_.emailCodes) {
    intro = QStringLiteral("We sent a code to ") + typed + QStringLiteral(". Type it here.");
  } else if (codeStep) {
    intro = QStringLiteral("We sent an email to ") + typed +
            QStringLiteral(
                ". Click \u201CConfirm email address\u201D in it. Oskavel signs you in "
                "as soon as you have.");
  } else if (step_ == Step::forgot) {
    intro = QStringLiteral("We'll email you a code to choose a new password.");
  } else if (step_ == Step::resetCode) {
    intro = QStringLiteral("Type the code we sent to ") + typed + QStringLiteral(".");
  }
  intro_->showText(intro);
  // A hidden label takes no room in the layout, so steps without an introduction (sign-in,
  // sign-up, new password) show no gap under the title.
  intro_->setVisible(!intro.isEmpty());

  // Hiding a field keeps its text: the later steps still read the address and password from here
  // for their calls.
  email_->setVisible(step_ == Step::signIn || step_ == Step::signUp || step_ == Step::forgot);
  password_->setVisible(step_ == Step::signIn || step_ == Step::signUp);
  const QString passwordHint = step_ == Step::signUp
                                   ? QStringLiteral("Password (at least 8 characters)")
                                   : QStringLiteral("Password");
  password_->setPlaceholderText(passwordHint);
  password_->setAccessibleName(passwordHint);
  code_->setVisible(typesCode);
  newPassword_->setVisible(step_ == Step::newPassword);
  signInLinks_->setVisible(step_ == Step::signIn);
  // A reset goes through a typed code, so the link to it is offered only where codes are in use.
  forgot_->setVisible(options_.emailCodes);
  haveAccount_->setVisible(step_ == Step::signUp);
  waiting_->setVisible(codeStep && !options_.emailCodes);
  resend_->setVisible(codeStep);
  primary_->setText(primaryTitle());

  // The first field of the step takes the keyboard; a step without one, its button.
  QWidget* first = primary_;
  // The password field is not in the list because it appears only together with the address. On
  // sign-in an empty address gets the focus, a filled one passes it to the password; on the forgot
  // step, where no password shows, a filled address keeps it. isVisibleTo() is needed because the
  // constructor calls this before the sheet is on screen, when isVisible() would be false for
  // every field.
  for (QLineEdit* edit : {email_, code_, newPassword_}) {
    if (edit->isVisibleTo(this)) {
      const bool emailGiven =
          edit == email_ && !email_->text().isEmpty() && password_->isVisibleTo(this);
      first = emailGiven ? password_ : edit;
      break;
    }
  }
  first->setFocus();
}

void EmailSignInView::fit() {
  // Makes the layout take in the latest texts and visibility before it is measured.
  layout()->activate();
  // Wrapped labels need more height the narrower they are, so the height is asked for at the
  // sheet's fixed width; without such a label the plain size hint will do.
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(sheetWidth)
                                                   : layout()->totalSizeHint().height();
  // Fixing both sides makes the sheet grow and shrink with its content and keeps the user from
  // resizing it.
  setFixedSize(sheetWidth, height);
}

}  // namespace oskavel

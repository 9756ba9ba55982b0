#pragma once

#include <QDialog>
#include <chrono>

class QLineEdit;
class QPushButton;
class QTimer;

namespace oskavel {

class ActivityLabel;
class BusyIndicator;
class LinkButton;
class OskavelAccount;

// The sheet over the Activity window in which a person signs in with e-mail and
// password, creates an account, confirms the address and resets a forgotten password,
// step by step. It keeps only what is typed and which step shows; whether a call runs,
// the message and whether anyone is signed in come from the account client. It closes
// itself once the user is signed in. Passwords sit in password fields and go nowhere
// but to the client.
class EmailSignInView : public QDialog {
  Q_OBJECT

 public:
  enum class Step { signIn, signUp, code, forgot, resetCode, newPassword };

  static constexpr int sheetWidth = 380;
  static constexpr int inset = 20;
  static constexpr int spacing = 12;
  static constexpr int shortestPassword = 8;
  static constexpr int codeDigits = 6;

  struct Options {
    // Whether the backend confirms an address by a typed code (else by a link).
    bool emailCodes;
    // How often the link step tries a quiet sign-in, to notice the confirmation.
    std::chrono::milliseconds retryEvery{12000};
    Options();
  };

  // Window-modal over `parent`'s window; starts at `signIn` with every field empty.
  EmailSignInView(OskavelAccount& account, QWidget* parent, Options options = Options());

  Step step() const { return step_; }
  // Goes to a step: clears the client's message and the code; the rest stays typed.
  void go(Step step);
  // The primary button's action for the step showing.
  void primary();
  // Sets the presenter's flag false: the sheet closes.
  void dismiss();

  static QString title(Step step);
  QString primaryTitle() const;
  bool primaryEnabled() const;
  // An at sign and a full stop, anywhere.
  static bool validEmail(const QString& email);
  // Trimmed of white space and line breaks, lower case: what every call sends.
  static QString normalisedEmail(const QString& email);

  ActivityLabel* titleLabel() const { return title_; }
  ActivityLabel* intro() const { return intro_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* passwordField() const { return password_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* newPasswordField() const { return newPassword_; }
  LinkButton* forgotLink() const { return forgot_; }
  LinkButton* createLink() const { return create_; }
  LinkButton* haveAccountLink() const { return haveAccount_; }
  QWidget* waiting() const { return waiting_; }
  LinkButton* resendLink() const { return resend_; }
  ActivityLabel* message() const { return message_; }
  BusyIndicator* progress() const { return progress_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* primaryButton() const { return primary_; }
  bool retrying() const;
  // How often the retry timer has fired, whether it tried or skipped.
  int retryFirings() const { return firings_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build();
  void refresh();
  void showStep();
  void retry();
  void resend();
  void fit();

  OskavelAccount& account_;
  Options options_;
  Step step_ = Step::signIn;
  QTimer* retry_;
  int firings_ = 0;

  ActivityLabel* title_;
  ActivityLabel* intro_;
  QLineEdit* email_;
  QLineEdit* password_;
  QLineEdit* code_;
  QLineEdit* newPassword_;
  QWidget* signInLinks_;
  LinkButton* forgot_;
  LinkButton* create_;
  LinkButton* haveAccount_;
  QWidget* waiting_;
  LinkButton* resend_;
  ActivityLabel* message_;
  BusyIndicator* progress_;
  QPushButton* cancel_;
  QPushButton* primary_;
};

}  // namespace oskavel

#pragma once

#include <QWidget>

class QPushButton;

namespace oskavel {

class ActivityLabel;
class AppleSignInButton;
class BusyIndicator;
class OskavelAccount;
class UrlSchemeRegistry;

// What the friends section shows while nobody is signed in: what an account is for
// and the three ways in. Apple and Google go through the browser, which comes back
// through the oskavel:// link; where no desktop entry takes that link, or no backend
// is set up at all, it says so rather than sending anyone off in vain.
class SignedOutView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int buttonSpacing = 10;

  // `links` says whether the desktop sends oskavel:// links here; none: it does.
  SignedOutView(OskavelAccount& account, UrlSchemeRegistry* links, QWidget* parent = nullptr);

  // Redraws from the client's state and what the last check found.
  void refresh();
  // Asks the desktop again whether the browser's redirect can reach this application
  // (an install may have happened since), then redraws.
  void recheckLinks();

  ActivityLabel* about() const { return about_; }
  QWidget* buttons() const { return buttons_; }
  AppleSignInButton* appleButton() const { return apple_; }
  QPushButton* googleButton() const { return google_; }
  QPushButton* emailButton() const { return email_; }
  BusyIndicator* progress() const { return progress_; }
  // While a browser sign-in waits: where to finish it, and "Cancel".
  QWidget* browserWait() const { return browserWait_; }
  QPushButton* cancelButton() const { return cancel_; }
  // Why Apple and Google are unavailable, when they are.
  ActivityLabel* linkNote() const { return linkNote_; }
  // Without a backend, instead of the buttons.
  ActivityLabel* notSetUp() const { return notSetUp_; }

 Q_SIGNALS:
  void emailRequested();

 private:
  void browserSignIn(bool apple);

  OskavelAccount& account_;
  UrlSchemeRegistry* links_;
  bool linksComeBack_ = true;
  ActivityLabel* about_;
  QWidget* signInRow_;
  QWidget* buttons_;
  AppleSignInButton* apple_;
  QPushButton* google_;
  QPushButton* email_;
  BusyIndicator* progress_;
  QWidget* browserWait_;
  QPushButton* cancel_;
  ActivityLabel* linkNote_;
  ActivityLabel* notSetUp_;
};

}  // namespace oskavel

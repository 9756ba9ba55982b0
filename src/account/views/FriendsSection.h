#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "account/views/EmailSignInView.h"
#include "ui/Alert.h"

class QPushButton;

namespace oskavel {

class AccountBox;
class ActivityLabel;
class AddFriendRow;
class FriendRanking;
class FriendRequests;
class OskavelAccount;
class SignedOutView;
class UrlSchemeRegistry;

// The account and friends in the Activity window: signing in (Apple, Google, e-mail),
// the week's ranking, friend requests, adding a friend by code, the account box, sign
// out and delete. It keeps no account data of its own: it redraws from the client
// whenever the client's state changes, turns each action into one client call, and
// shows the client's message at its foot. Names, codes and messages from the backend
// are shown as plain text.
class FriendsSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int spacing = 10;
  static constexpr int signedInSpacing = 12;

  struct Options {
    // Whether the desktop sends oskavel:// links here; none: it does.
    UrlSchemeRegistry* links = nullptr;
    EmailSignInView::Options email;
  };

  FriendsSection(OskavelAccount& account, Options options, QWidget* parent = nullptr);
  explicit FriendsSection(OskavelAccount& account, QWidget* parent = nullptr)
      : FriendsSection(account, Options(), parent) {}
  ~FriendsSection() override;

  // Redraws from the client's state (run on each of its changes).
  void refresh();

  // The e-mail sheet, opened as "Use Email…" does (the message cleared first).
  void showEmail();
  // The delete confirmation, as "Delete Account…" opens it.
  void confirmDelete();
  // What it asks: "Delete Account" or "Cancel", which Return and Escape answer.
  static Alert deleteConfirmation();

  ActivityLabel* title() const { return title_; }
  QPushButton* refreshButton() const { return refresh_; }
  SignedOutView* signedOutView() const { return signedOut_; }
  QWidget* signedInView() const { return signedIn_; }
  FriendRanking* ranking() const { return ranking_; }
  FriendRequests* requests() const { return requests_; }
  AddFriendRow* addFriendRow() const { return addFriend_; }
  AccountBox* accountBox() const { return accountBox_; }
  ActivityLabel* message() const { return message_; }
  // While shown; none otherwise.
  EmailSignInView* emailSheet() const { return sheet_.data(); }
  QMessageBox* deleteAlert() const { return alert_.data(); }

 Q_SIGNALS:
  // Rows or parts came or went: the window puts its Tab order right.
  void contentChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sessionChanged();

  OskavelAccount& account_;
  Options options_;
  ActivityLabel* title_;
  QPushButton* refresh_;
  SignedOutView* signedOut_;
  QWidget* signedIn_;
  FriendRanking* ranking_;
  FriendRequests* requests_;
  AddFriendRow* addFriend_;
  AccountBox* accountBox_;
  ActivityLabel* message_;
  QPointer<EmailSignInView> sheet_;
  QPointer<QMessageBox> alert_;
  bool wasSignedIn_ = false;
};

}  // namespace oskavel

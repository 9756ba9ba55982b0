/*
 * Switches between a signed-out and a signed-in view and redraws the visible one from the account
 * client. The client's signals all lead to refresh(), directly or through sessionChanged(), which
 * first handles the step from one state to the other. User actions go the opposite way, from the
 * child views or the two dialogs into client calls, and their results come back as further
 * signals. The dialogs are tracked by guarded pointers that turn null when a dialog is deleted, so
 * each can be open only once and can be opened again later.
 */
#include "account/views/FriendsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "account/OskavelAccount.h"
#include "account/views/AccountBox.h"
#include "account/views/AddFriendRow.h"
#include "account/views/FriendRanking.h"
#include "account/views/FriendRequests.h"
#include "account/views/SignedOutView.h"
#include "ui/ActivityLabel.h"
#include "ui/AlertBox.h"

namespace oskavel {

using Text = ActivityStyle::Text;
using Tone = ActivityStyle::Tone;

FriendsSection::FriendsSection(OskavelAccount& account, Options options, QWidget* parent)
    : QWidget(parent), account_(account), options_(options) {
  setObjectName(QStringLiteral("FriendsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  auto* header = new QHBoxLayout;
  title_ = new ActivityLabel(Text::headline);
  header->addWidget(title_);
  header->addStretch(1);
  refresh_ = new QPushButton(QStringLiteral("Refresh"));
  refresh_->setAutoDefault(true);
  refresh_->setAccessibleName(QStringLiteral("Refresh friends"));
  header->addWidget(refresh_);
  column->addLayout(header);

  signedOut_ = new SignedOutView(account_, options_.links);
  column->addWidget(signedOut_);

  signedIn_ = new QWidget;
  auto* inside = new QVBoxLayout(signedIn_);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(signedInSpacing);
  ranking_ = new FriendRanking(account_);
  inside->addWidget(ranking_);
  requests_ = new FriendRequests(account_);
  inside->addWidget(requests_);
  addFriend_ = new AddFriendRow(account_);
  inside->addWidget(addFriend_);
  accountBox_ = new AccountBox(account_);
  inside->addWidget(accountBox_);
  column->addWidget(signedIn_);

  message_ = new ActivityLabel(Text::callout, Tone::secondary);  // the client's: plain text
  message_->setWordWrap(true);
  column->addWidget(message_);

  connect(refresh_, &QPushButton::clicked, this, [this] { account_.refresh(true); });
  connect(signedOut_, &SignedOutView::emailRequested, this, &FriendsSection::showEmail);
  connect(accountBox_, &AccountBox::deleteRequested, this, &FriendsSection::confirmDelete);
  connect(accountBox_->header(), &QAbstractButton::toggled, this, &FriendsSection::contentChanged);
  // The signals share one slot, so a client call that emits several of them redraws several times;
  // refresh() must therefore stay cheap and repeatable.
  for (auto changed : {&OskavelAccount::profileChanged, &OskavelAccount::weekChanged,
                       &OskavelAccount::requestsChanged, &OskavelAccount::sentRequestsChanged,
                       &OskavelAccount::busyChanged, &OskavelAccount::messageChanged}) {
    connect(&account_, changed, this, &FriendsSection::refresh);
  }
  connect(&account_, &OskavelAccount::sessionChanged, this, &FriendsSection::sessionChanged);
  // While signed in, the name field follows every profile the client publishes.
  connect(&account_, &OskavelAccount::profileChanged, this, [this] {
    if (account_.isSignedIn()) {
      accountBox_->followProfile();
    }
  });
  // Comes last because it ends in refresh(), which uses every child made above. If the user is
  // already signed in, it also gives the account box its first profile, as wasSignedIn_ starts out
  // false.
  sessionChanged();
}

FriendsSection::~FriendsSection() {
  // The alert's parent is the window, which can outlive this section, and the sheet works with the
  // client. Both go here while the members still exist; a pointer already cleared makes its delete
  // do nothing.
  delete sheet_.data();
  delete alert_.data();
}

void FriendsSection::sessionChanged() {
  const bool signedIn = account_.isSignedIn();
  // Only a real change of state takes a branch. A repeated signal with the same state just
  // redraws, so the account box is not filled again from here.
  if (signedIn && !wasSignedIn_) {
    accountBox_->followProfile();  // the profile as it is now, then every later one
  } else if (!signedIn && wasSignedIn_) {
    signedOut_->recheckLinks();
  }
  wasSignedIn_ = signedIn;
  refresh();
}

void FriendsSection::showEvent(QShowEvent* event) {
  // The desktop entry may have been installed since the window last showed.
  if (!account_.isSignedIn()) {
    signedOut_->recheckLinks();
  }
  QWidget::showEvent(event);
}

void FriendsSection::refresh() {
  const bool configured = account_.isConfigured();
  // Without a configured server the signed-out view is shown whatever the session says, since that
  // view explains the missing setup.
  const bool signedIn = configured && account_.isSignedIn();
  const bool busy = account_.busy();
  // Must be read before setVisible() below changes it. isVisibleTo() ignores whether the window
  // itself is on screen, so a redraw in a hidden window does not look like the rows appearing.
  const bool hadRows = signedIn_->isVisibleTo(this);
  title_->showText(signedIn ? QStringLiteral("Friends this week") : QStringLiteral("Friends"));
  refresh_->setVisible(signedIn);
  refresh_->setEnabled(!busy);
  signedOut_->setVisible(!signedIn);
  signedIn_->setVisible(signedIn);
  if (signedIn) {
    const size_t before = ranking_->rows().size() + requests_->rows().size();
    ranking_->refresh(account_.week());
    requests_->refresh(account_.requests(), account_.sentRequests());
    addFriend_->refresh(account_.profile(), busy);
    accountBox_->refresh();
    // The signal goes out when the row total changes or the signed-in part has just appeared. With
    // three ranking rows and no requests, one new request takes the total from 3 to 4 and emits; a
    // redraw that leaves it at 3 does not.
    if (before != ranking_->rows().size() + requests_->rows().size() || !hadRows) {
      Q_EMIT contentChanged();
    }
  } else {
    // Redraws with the last known answer about links; the desktop is not asked again on every
    // client signal.
    signedOut_->refresh();
    if (hadRows) {
      Q_EMIT contentChanged();
    }
  }
  const auto& message = account_.message();
  message_->showText(message.value_or(QString()));
  message_->setVisible(message.has_value());
}

void FriendsSection::showEmail() {
  if (sheet_) {
    sheet_->raise();
    return;
  }
  // The sheet starts without an old message.
  account_.setMessage(std::nullopt);
  auto* sheet = new EmailSignInView(account_, this, options_.email);
  sheet_ = sheet;
  // Deleting the closed sheet clears sheet_, so the next request builds a fresh one instead of
  // raising the old.
  connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
  sheet->open();
}

Alert FriendsSection::deleteConfirmation() {
  Alert alert;
  alert.style = Alert::Style::warning;
  alert.destructive = true;
  alert.messageText = QStringLiteral("Delete your Oskavel account?");
  alert.informativeText = QStringLiteral(
      "This deletes your profile, your daily summaries and your friends from our "
      "servers. Your activity on this computer and in Apple Health stays.");
  // The order matters: confirmDelete() takes Alert::firstButton as consent, so the deleting button
  // has to stay first.
  alert.buttons = {QStringLiteral("Delete Account"), QStringLiteral("Cancel")};
  return alert;
}

void FriendsSection::confirmDelete() {
  if (alert_) {
    alert_->raise();
    return;
  }
  // Window-modal over the Activity window, so the rest of the application keeps going.
  auto* alert = new QMessageBox(window());
  // open() returns at once, so the box is shared with the handler below, which still needs it to
  // read the answer after this method has ended.
  auto filled = std::make_shared<AlertBox>(*alert, deleteConfirmation());
  alert->setWindowModality(Qt::WindowModal);
  connect(alert, &QMessageBox::finished, this, [this, alert, filled] {
    // Success and failure both show in the client's state and message.
    if (filled->response() == Alert::firstButton) {
      account_.deleteAccount([](bool) {});
    }
    alert->deleteLater();
  });
  alert_ = alert;
  alert->open();
}

}  // namespace oskavel

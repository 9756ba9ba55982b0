/*
 * Runs the life of the session: it comes from the secret store's queue or from signedIn(), and
 * goes through clearLocal() on sign-out, deletion or a refused refresh. Both of these advance
 * generation_ through endGeneration(), so that replies made for an earlier session can be told
 * apart and dropped. Once start() has run, a timer calls refresh(), which uploads the days first
 * and then reloads the friends. The setters signal only when the value differs.
 */
#include "account/OskavelAccount.h"

#include "platform/KeychainQueue.h"
#include "platform/WebAuthSession.h"

namespace oskavel {

// options_ is declared before transport_, so the timeout is read from the filled member and not
// from the moved-from parameter.
OskavelAccount::OskavelAccount(KeychainQueue& secrets, WebAuthSession& browser, DaysSource days,
                               Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      browser_(browser),
      days_(std::move(days)),
      transport_(options_.requestTimeout, this),
      secrets_(secrets) {
  loadSession();
  signInTimer_.setSingleShot(true);
  signInTimer_.setInterval(options_.signInTimeout);
  connect(&signInTimer_, &QTimer::timeout, this, &OskavelAccount::cancelSignIn);
}

OskavelAccount::~OskavelAccount() = default;

void OskavelAccount::setMessage(const std::optional<QString>& message) {
  if (message_ != message) {
    message_ = message;
    Q_EMIT messageChanged();
  }
}

void OskavelAccount::setBusy(bool busy) {
  if (busy_ != busy) {
    busy_ = busy;
    Q_EMIT busyChanged();
  }
}

// The comparison covers every field, so a refreshed token signals sessionChanged() too, though the
// user is the same.
void OskavelAccount::setSession(std::optional<AuthSession> session) {
  if (session_ != session) {
    session_ = std::move(session);
    Q_EMIT sessionChanged();
  }
}

void OskavelAccount::loadSession() {
  loadingSession_ = true;
  secrets_.run<std::optional<AuthSession>>(
      this, [](Keychain& keychain) { return AccountKeychain(keychain).load(); },
      [this, generation = generation_](std::optional<AuthSession> stored) {
        sessionLoaded(generation, std::move(stored));
      });
}

void OskavelAccount::sessionLoaded(uint64_t generation, std::optional<AuthSession> stored) {
  loadingSession_ = false;
  // A sign-in or sign-out while the store was read decided the session already.
  if (generation != generation_ || !stored) {
    return;
  }
  setSession(std::move(stored));
  if (uploadTimer_) {  // started already
    refresh(false);    // what the start does for a user signed in by then
  }
}

void OskavelAccount::saveSession(const AuthSession& session) {
  secrets_.run([session](Keychain& keychain) { AccountKeychain(keychain).save(session); });
}

void OskavelAccount::removeSession() {
  secrets_.run([](Keychain& keychain) { AccountKeychain(keychain).remove(); });
}

void OskavelAccount::start() {
  uploadTimer_ = std::make_unique<QTimer>();
  uploadTimer_->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(uploadEvery));
  connect(uploadTimer_.get(), &QTimer::timeout, this, [this] { refresh(false); });
  uploadTimer_->start();
  if (isSignedIn()) {
    refresh(false);
  }
}

void OskavelAccount::refresh(bool force) {
  if (!isSignedIn()) {
    return;
  }
  // Without this the 60-second throttle could skip the upload. The friends are reloaded even then,
  // since a throttled uploadDays() still calls its completion.
  if (force) {
    lastUpload_.reset();
  }
  uploadDays([this] { reloadFriends(); });
}

void OskavelAccount::endGeneration() {
  ++generation_;
  // Calls still waiting for the old session's token give up; a refresh in flight
  // belongs to that session and is ignored when it ends.
  auto waiters = std::move(refreshWaiters_);
  refreshWaiters_.clear();
  refreshing_ = false;
  // The member list is already empty here: a waiter may ask for a token again and add to it.
  for (auto& waiter : waiters) {
    waiter(AccountError{"Not signed in."});
  }
}

// The generation ends first, so the upload below is made under the new one. lastUpload_ is cleared
// because an earlier user's upload must not hold back this one's.
void OskavelAccount::signedIn(const AuthSession& session) {
  endGeneration();
  setSession(session);
  saveSession(session);
  setMessage(std::nullopt);
  lastUpload_.reset();
  uploadDays([this] { reloadFriends(); });
}

void OskavelAccount::clearLocal() {
  removeSession();
  endGeneration();
  setSession(std::nullopt);
  if (profile_) {
    profile_.reset();
    Q_EMIT profileChanged();
  }
  if (!week_.empty()) {
    week_.clear();
    Q_EMIT weekChanged();
  }
  if (!requests_.empty()) {
    requests_.clear();
    Q_EMIT requestsChanged();
  }
  if (sentRequests_ != 0) {
    sentRequests_ = 0;
    Q_EMIT sentRequestsChanged();
  }
}

// A token good for over a minute goes out with the logout at once. Otherwise the call joins the
// refresh waiters, clearLocal() ends it, and finishRefresh() revokes the tokens that the refresh
// brings.
void OskavelAccount::signOut() {
  if (isSignedIn()) {
    // Takes its token now (or waits for the refresh in flight), before the state goes.
    request("auth/v1/logout", "POST", Json::object(), true, {}, false, [](auto) {});
  }
  clearLocal();
}

void OskavelAccount::deleteAccount(std::function<void(bool)> completion) {
  setBusy(true);
  // Local state goes only after the backend agreed; a failure leaves the user signed in.
  rpc("delete_my_account", Json::object(), [this, completion](const AccountResult<Json>& result) {
    setBusy(false);
    if (!result) {
      setMessage(QString::fromStdString(friendly(result.error())));
      if (completion) {
        completion(false);
      }
      return;
    }
    clearLocal();
    setMessage(QStringLiteral("Your account and its data are deleted."));
    if (completion) {
      completion(true);
    }
  });
}

}  // namespace oskavel

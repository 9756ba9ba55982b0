#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountConfig.h"
#include "account/AccountError.h"
#include "account/AccountKeychain.h"
#include "account/AccountProfile.h"
#include "account/AccountResult.h"
#include "account/AccountTransport.h"
#include "account/AuthSession.h"
#include "account/FriendRequest.h"
#include "account/FriendWeek.h"
#include "activity/ChairDay.h"

namespace oskavel {

class KeychainQueue;
class WebAuthSession;

// The client of the hosted account backend: the signed-in session and everything the
// account views show, and every account operation. It lives on the main thread; every
// reply is handled there. Its state is published as properties with change signals.
// The saved session is read, saved and deleted through the secret store's queue, so
// a locked keyring holds up nothing: the session read at start-up signs the user in
// when it comes, and a save waits in the queue.
class OskavelAccount : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY sessionChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(std::optional<QString> message READ message WRITE setMessage NOTIFY messageChanged)
  Q_PROPERTY(int sentRequests READ sentRequests NOTIFY sentRequestsChanged)

 public:
  enum class Provider { apple, google };
  enum class EmailResult { done, needsCode, failed };
  using Json = nlohmann::json;
  using Headers = AccountTransport::Headers;
  using ReplyCompletion = std::function<void(AccountResult<Json>)>;
  using TokenCompletion = std::function<void(AccountResult<std::string>)>;
  // The last `count` calendar days of the activity log, oldest first, today last.
  using DaysSource = std::function<std::vector<ChairDay>(int count)>;

  static constexpr const char* callbackScheme = "oskavel";
  static constexpr const char* callbackURL = "oskavel://auth-callback";
  static constexpr std::chrono::seconds uploadEvery{900};
  static constexpr std::chrono::seconds uploadThrottle{60};
  // The backend confirms a new address by a link in its e-mail, not by a typed code.
  static constexpr bool emailCodes = false;

  struct Options {
    // The build's backend; AccountConfig::baseURL(&defaults) honours the preference.
    // Empty: every call fails at once.
    QUrl baseURL = AccountConfig::baseURL(nullptr);
    std::string publishableKey = AccountConfig::publishableKey();  // "apikey" of every call
    std::function<AccountTime()> now = [] { return AccountTime(std::chrono::system_clock::now()); };
    std::chrono::milliseconds requestTimeout{20000};
    // The browser never says when the user gives up: a sign-in waits this long at most.
    std::chrono::milliseconds signInTimeout{600000};
    // Told of every request as it is handed to the network (method, URL), in order.
    std::function<void(const std::string& method, const std::string& url)> onSend;
  };

  // Starts reading the saved session from the Keychain; makes no network call. The
  // queue must outlive the client.
  OskavelAccount(KeychainQueue& secrets, WebAuthSession& browser, DaysSource days, Options options,
                 QObject* parent = nullptr);
  ~OskavelAccount() override;

  // Published state.
  const std::optional<AuthSession>& session() const { return session_; }
  const std::optional<AccountProfile>& profile() const { return profile_; }
  const std::vector<FriendWeek>& week() const { return week_; }
  const std::vector<FriendRequest>& requests() const { return requests_; }
  int sentRequests() const { return sentRequests_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& message() const { return message_; }
  // Reloads of the profile, the week, the requests and the sent count are numbered as
  // they start; the newest one's replies win over an older one's still out. Done: the
  // number of the last whose every part was answered, which friendsReloaded() tells of.
  int friendsReloadStarted() const { return friendsReloadStarted_; }
  int friendsReloadDone() const { return friendsReloadDone_; }
  void setMessage(const std::optional<QString>& message);
  bool isSignedIn() const { return session_.has_value(); }
  // The saved session is still being read (a locked keyring waits for its user); it
  // signs the user in when it comes, unless a sign-in or sign-out came first.
  bool loadingSession() const { return loadingSession_; }
  const std::optional<AccountTime>& lastUpload() const { return lastUpload_; }
  const QTimer* uploadTimer() const { return uploadTimer_.get(); }
  bool signInPending() const { return webSession_.has_value(); }
  // False when this build has no backend: every call then fails at once, offline.
  bool isConfigured() const { return !options_.baseURL.isEmpty(); }

  // Lifecycle.
  void start();
  void refresh(bool force);

  // Sign-in with a provider through the browser; the outcome shows in the state.
  void signIn(Provider provider);
  // The browser's redirect to "oskavel://auth-callback", from the single-instance
  // channel. Taken only while a sign-in waits, once, and before it expires; false
  // when the URL was not taken.
  bool handleCallback(const QUrl& url);
  // Gives up a waiting browser sign-in, quietly, as the user's cancel.
  void cancelSignIn();

  void signUp(const std::string& email, const std::string& password,
              std::function<void(bool awaitingConfirmation)> completion);
  void signIn(const std::string& email, const std::string& password, bool quiet,
              std::function<void(EmailResult)> completion);
  void verify(const std::string& email, const std::string& code, bool recovery,
              std::function<void(bool signedIn)> completion);
  void resendCode(const std::string& email);
  void sendPasswordReset(const std::string& email, std::function<void(bool)> completion);
  void setPassword(const std::string& password, std::function<void(bool)> completion);
  void signOut();
  void deleteAccount(std::function<void(bool deleted)> completion);

  // Profile, friends and the daily upload.
  void uploadDays(std::function<void()> completion);
  void addFriend(const QString& code);
  void accept(const FriendRequest& request);
  void remove(const std::string& userId);
  void updateProfile(const std::optional<QString>& displayName, std::optional<bool> shareActivity);

  // Pure helpers.
  static std::optional<AuthSession> session(const Json& reply, AccountTime now);
  static std::string friendly(const AccountError& error);
  static std::vector<Json> dailyRows(const std::vector<ChairDay>& days, const std::string& userId);
  static QString cleanFriendCode(const QString& code);
  static std::optional<QString> cleanDisplayName(const QString& name);
  // The redirect asked for carries `state`: only a redirect that brings it back ends the
  // sign-in (any program can open an oskavel:// link).
  static QUrl authorizeURL(const QUrl& baseURL, Provider provider, const std::string& challenge,
                           const std::string& state);
  static const char* rawValue(Provider provider);

 Q_SIGNALS:
  void sessionChanged();
  void profileChanged();
  void weekChanged();
  void requestsChanged();
  void sentRequestsChanged();
  void busyChanged();
  void messageChanged();
  void friendsReloaded();

 private:
  struct PendingSignIn {
    std::string verifier;
    std::string state;
    AccountTime deadline;
  };

  // Requests and tokens.
  void request(const std::string& path, const std::string& method, std::optional<Json> body,
               bool authed, Headers extraHeaders, bool retried, ReplyCompletion completion);
  void send(const std::string& path, const std::string& method, const std::optional<Json>& body,
            bool authed, const Headers& extraHeaders, bool retried,
            const std::optional<std::string>& token, ReplyCompletion completion);
  void withAccessToken(TokenCompletion completion);
  void finishRefresh(uint64_t generation, const AccountResult<Json>& result);
  void revoke(const AuthSession& stale);
  void failLater(AccountError error, ReplyCompletion completion);

  // Lifecycle.
  void loadSession();
  void sessionLoaded(uint64_t generation, std::optional<AuthSession> stored);
  // The Keychain item, changed in the queue's order; nothing waits for it.
  void saveSession(const AuthSession& session);
  void removeSession();
  void signedIn(const AuthSession& session);
  void clearLocal();
  void endGeneration();
  void setBusy(bool busy);
  // For a user's action: marks the client busy and clears the message now; the reply
  // it returns ends the wait, shows a failure's text and reports success to `completion`.
  ReplyCompletion busyUntilAnswered(std::function<void(bool)> completion);
  void setSession(std::optional<AuthSession> session);
  void tokenRequest(const std::string& grant, Json body);

  // Friends.
  void rpc(const std::string& function, Json arguments, ReplyCompletion completion);
  void reloadFriends();
  // Drops the reply when the user signed out or changed since the call was made.
  ReplyCompletion forThisSession(std::function<void(const AccountResult<Json>&)> handle);

  AccountTime now() const { return options_.now(); }

  Options options_;
  WebAuthSession& browser_;
  DaysSource days_;
  AccountTransport transport_;

  std::optional<AuthSession> session_;
  std::optional<AccountProfile> profile_;
  std::vector<FriendWeek> week_;
  std::vector<FriendRequest> requests_;
  int sentRequests_ = 0;
  int friendsReloadStarted_ = 0;
  int friendsReloadDone_ = 0;
  bool busy_ = false;
  std::optional<QString> message_;
  KeychainQueue& secrets_;
  bool loadingSession_ = false;
  std::optional<PendingSignIn> webSession_;
  QTimer signInTimer_;
  std::vector<TokenCompletion> refreshWaiters_;
  bool refreshing_ = false;
  std::unique_ptr<QTimer> uploadTimer_;
  std::optional<AccountTime> lastUpload_;
  // Counts sign-ins and sign-outs; a reply made for an earlier count is stale.
  uint64_t generation_ = 0;
};

}  // namespace oskavel

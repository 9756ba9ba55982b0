#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/http/LocalHttpServer.h"

namespace oskavel {

// A stand-in for the hosted account backend on a local HTTP server (127.0.0.1, a
// free port): the authentication service under "auth/v1/" and the REST layer under
// "rest/v1/", with users, rotating tokens, profiles, friendships, daily rows and the
// backend's functions kept in memory. It answers as the real one does, errors
// included, and records every request it receives. Its state lives on the thread
// that creates it, which must run its event loop while requests are under way: each
// request is answered there.
class AccountServer : public QObject {
 public:
  using Headers = std::vector<std::pair<QByteArray, QByteArray>>;

  struct Request {
    QByteArray method;
    QByteArray target;  // as sent: "/auth/v1/token?grant_type=password"
    Headers headers;    // in the order they came
    QByteArray body;

    QString path() const;   // without the slash and the query: "auth/v1/token"
    QString query() const;  // the raw query: "grant_type=password"
    std::optional<QByteArray> header(const QByteArray& name) const;
    nlohmann::json json() const;  // the body; null when it is not JSON
  };

  struct Reply {
    int status = 200;
    QByteArray body;
    Headers headers;
    static Reply json(int status, const nlohmann::json& body);
    static Reply empty(int status);
  };

  struct User {
    std::string id;
    std::string email;
    std::string password;
    bool confirmed = true;
    std::string displayName;
    int hue = 0;
    std::string friendCode;
    bool shareActivity = true;
    std::string pendingCode;  // the code of the last confirmation or recovery e-mail
  };

  struct Tokens {
    std::string access;
    std::string refresh;
  };

  struct Friendship {
    std::string requester;
    std::string addressee;
    std::string status;  // "pending" or "accepted"
  };

  explicit AccountServer(
      std::string publishableKey = "sb_publishable_LocalStandIn_0123456789abcdef");
  ~AccountServer() override;

  QUrl baseURL() const;
  const std::string& publishableKey() const { return publishableKey_; }

  // Backend state.
  std::string addUser(const std::string& email, const std::string& password, bool confirmed = true,
                      const std::string& displayName = {}, const std::string& friendCode = {});
  // A session for the user, as a sign-in would hand it out.
  Tokens issue(const std::string& userId);
  // The user's access tokens are refused from now on, as expired ones are.
  void expireAccessTokens(const std::string& userId);
  // As the provider's page does once the user agrees: a code for the authorize URL's
  // challenge, or empty when the URL is not an authorize URL of this server.
  std::string authorize(const QUrl& authorizeURL, const std::string& userId);
  // The redirect that ends it: the authorize URL's "redirect_to" with the code added to
  // its query (empty when there is no code).
  QUrl redirect(const QUrl& authorizeURL, const std::string& userId);
  void befriend(const std::string& requester, const std::string& addressee, bool accepted);
  // A day of activity that the user's own application uploaded.
  void record(const std::string& userId, const std::string& day, int seatedMinutes,
              int activeMinutes, int steps);
  void setSharing(const std::string& userId, bool shareActivity);
  // As the link in the confirmation e-mail does once clicked.
  void confirm(const std::string& email);
  // The code of the last confirmation or recovery e-mail sent to the address; empty
  // when none is waiting.
  std::string mailedCode(const std::string& email) const;

  const User* user(const std::string& id) const;
  const User* userByEmail(const std::string& email) const;
  const std::vector<Friendship>& friendships() const { return friendships_; }
  // Stored daily rows by (user_id, day).
  const std::map<std::pair<std::string, std::string>, nlohmann::json>& dailyRows() const {
    return daily_;
  }
  bool refreshTokenValid(const std::string& token) const;

  // A sign-up answers with tokens at once (no e-mail confirmation) when set.
  bool autoConfirm = false;
  int tokenLifetime = 3600;

  // Faults: the next `times` requests to `path` get `reply` instead of the backend's.
  void failNext(const QString& path, Reply reply, int times = 1);
  // Requests to `path` get no reply until released (or ever: a hung server).
  void hold(const QString& path);
  void release();
  // Closes the connections of held requests without an answer, as a server that died.
  void abortHeld();
  size_t heldCount() const { return held_.size(); }

  const std::vector<Request>& requests() const { return requests_; }
  std::vector<Request> requestsTo(const QString& path) const;
  void clearRequests() { requests_.clear(); }

 private:
  struct Held {
    std::shared_ptr<test::LocalHttpServer::Later> reply;
    Request request;
  };
  struct Access {
    std::string userId;
    bool valid = true;
    std::string refresh;  // the refresh token issued with it: one session
  };

  // On a server thread: hands the request to this object's thread and waits for the answer.
  test::HttpReply serve(const test::HttpRequest& request);
  void receive(const Request& request, const std::shared_ptr<test::LocalHttpServer::Later>& reply);
  Reply answer(const Request& request);
  std::optional<std::string> bearerUser(const Request& request) const;
  nlohmann::json tokenReply(const std::string& userId);

  Reply auth(const Request& request, const QString& route);
  Reply signUp(const nlohmann::json& body);
  Reply token(const Request& request, const nlohmann::json& body);
  Reply verify(const nlohmann::json& body);
  Reply rest(const Request& request, const QString& route, const std::string& userId);
  Reply rpc(const QString& function, const nlohmann::json& body, const std::string& userId);
  Reply upsertDaily(const Request& request, const std::string& userId);
  nlohmann::json weekRow(const User& user, bool isMe) const;

  std::string publishableKey_;
  std::vector<Request> requests_;
  std::map<QString, std::vector<Reply>> faults_;
  QSet<QString> holding_;
  std::vector<Held> held_;

  std::vector<User> users_;
  std::map<std::string, Access> access_;
  std::map<std::string, std::pair<std::string, bool>> refresh_;  // token -> user, still valid
  std::map<std::string, std::pair<std::string, std::string>>
      codes_;  // auth code -> user, challenge
  std::vector<Friendship> friendships_;
  std::map<std::pair<std::string, std::string>, nlohmann::json> daily_;
  test::LocalHttpServer http_;  // last: it stops before the state it answers from goes
};

}  // namespace oskavel

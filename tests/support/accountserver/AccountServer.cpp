/*
 * Plays the account backend for tests over HTTP on the local machine, keeping users, tokens and
 * rows in memory. Each request is copied and posted to the thread that owns the object, where it
 * is logged, then held or answered; serve waits meanwhile for the reply. That thread must
 * therefore run its event loop, and tests should call in on it, as the state has no lock. Tests
 * can queue faults for a path, or hold its requests and later release or drop them.
 */
#include "support/accountserver/AccountServer.h"

#include <QCryptographicHash>
#include <QMetaObject>
#include <QUrlQuery>
#include <QUuid>

namespace oskavel {

using test::HttpReply;
using test::HttpRequest;

namespace {

// Copies everything into Qt types, because the result outlives the call: it is posted to another
// thread and kept in the log.
AccountServer::Request fromHttp(const HttpRequest& in) {
  AccountServer::Request request{QByteArray::fromStdString(in.method),
                                 QByteArray::fromStdString(in.target),
                                 {},
                                 QByteArray::fromStdString(in.body)};
  for (const auto& [name, value] : in.headers) {
    request.headers.emplace_back(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  return request;
}

HttpReply toHttp(const AccountServer::Reply& in) {
  HttpReply reply;
  reply.status = in.status;
  reply.body = in.body.toStdString();
  reply.contentType.clear();  // the backend's own Content-Type is among the headers
  for (const auto& [name, value] : in.headers) {
    reply.headers.emplace_back(name.toStdString(), value.toStdString());
  }
  return reply;
}

// Two random ids of 32 hex digits each, without braces or dashes, give a token of 64 characters.
std::string randomToken() {
  return QUuid::createUuid().toString(QUuid::Id128).toStdString() +
         QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

}  // namespace

// The target without its query and leading slashes: "/auth/v1/token?a=1" gives "auth/v1/token".
// Paths passed to failNext, hold and requestsTo are compared with this form, so they must be
// written without the leading slash.
QString AccountServer::Request::path() const {
  QByteArray path = target;
  const auto q = path.indexOf('?');
  if (q >= 0) {
    path.truncate(q);
  }
  while (path.startsWith('/')) {
    path.remove(0, 1);
  }
  return QString::fromUtf8(path);
}

// Everything after the first question mark, still percent-encoded; empty if there is none.
QString AccountServer::Request::query() const {
  const auto q = target.indexOf('?');
  return q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
}

// Header names are compared without regard to case, as HTTP requires, and the first match wins. A
// missing header gives nullopt, which differs from one that is present but empty.
std::optional<QByteArray> AccountServer::Request::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

nlohmann::json AccountServer::Request::json() const {
  // The last argument turns exceptions off, so a malformed or empty body gives a discarded value,
  // returned as JSON null instead of ending the test.
  auto value = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  return value.is_discarded() ? nlohmann::json() : value;
}

AccountServer::Reply AccountServer::Reply::json(int status, const nlohmann::json& body) {
  return Reply{status,
               QByteArray::fromStdString(body.dump()),
               {{"Content-Type", "application/json; charset=utf-8"}}};
}

AccountServer::Reply AccountServer::Reply::empty(int status) {
  return Reply{status, {}, {}};
}

AccountServer::AccountServer(std::string publishableKey)
    : publishableKey_(std::move(publishableKey)),
      http_([this](const HttpRequest& request) { return serve(request); }) {}

AccountServer::~AccountServer() {
  // Stopped in the body, while the members that serve uses still exist; they are destroyed only
  // after it.
  http_.stop();
}

QUrl AccountServer::baseURL() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(http_.port()));
}

// The reply slot is made first and shared with the posted call, so the answer can come at once or
// long after, when a held request is released.
HttpReply AccountServer::serve(const HttpRequest& request) {
  auto reply = http_.later();
  QMetaObject::invokeMethod(
      this, [this, request = fromHttp(request), reply] { receive(request, reply); },
      Qt::QueuedConnection);
  return http_.await(reply);
}

void AccountServer::receive(const Request& request,
                            const std::shared_ptr<test::LocalHttpServer::Later>& reply) {
  // Logged before anything else is decided, so requestsTo also finds requests that are held,
  // dropped or made to fail.
  requests_.push_back(request);
  if (holding_.contains(request.path())) {
    // Only stored, not yet answered: the answer is worked out at release, from the tokens and
    // users as they are then.
    held_.push_back({reply, request});
    return;
  }
  reply->give(toHttp(answer(request)));
}

// Adds copies of the reply to the path's queue; answer takes one for each request. With times at 2
// the next two requests get it and the third is answered normally. Calls add up in order.
void AccountServer::failNext(const QString& path, Reply reply, int times) {
  for (int i = 0; i < times; ++i) {
    faults_[path].push_back(reply);
  }
}

// Applies to requests that arrive from now on, until release or abortHeld ends the holding for all
// paths together.
void AccountServer::hold(const QString& path) {
  holding_.insert(path);
}

void AccountServer::release() {
  holding_.clear();
  // The list is taken out before the replies are given, so the loop works on its own copy. A
  // moved-from container has no guaranteed content, hence the clear.
  auto held = std::move(held_);
  held_.clear();
  for (auto& entry : held) {
    // Goes through answer in order of arrival, so a queued fault or an expired token takes effect
    // here.
    entry.reply->give(toHttp(answer(entry.request)));
  }
}

void AccountServer::abortHeld() {
  holding_.clear();
  auto held = std::move(held_);
  held_.clear();
  for (auto& entry : held) {
    // Ends the exchange without working out an answer, so the request changes no state and uses up
    // no queued fault.
    entry.reply->give(HttpReply::dropped());
  }
}

std::vector<AccountServer::Request> AccountServer::requestsTo(const QString& path) const {
  std::vector<Request> found;
  for (const auto& request : requests_) {
    if (request.path() == path) {
      found.push_back(request);
    }
  }
  return found;
}

// Decides in a fixed order: queued faults, the API key, then the service by its prefix. A fault
// comes first, so it is given even to a request without a valid key.
AccountServer::Reply AccountServer::answer(const Request& request) {
  const QString path = request.path();
  // An entry stays in the map after its last fault is used, so the list has to be checked for
  // being empty as well.
  if (auto it = faults_.find(path); it != faults_.end() && !it->second.empty()) {
    Reply reply = it->second.front();
    it->second.erase(it->second.begin());
    return reply;
  }
  // A missing header is an empty optional, which never equals a key, so it is refused like a wrong
  // one.
  if (request.header("apikey") != QByteArray::fromStdString(publishableKey_)) {
    return Reply::json(401,
                       {{"message", "Invalid API key"}, {"hint", "Double check your API key."}});
  }
  if (path.startsWith(QStringLiteral("auth/v1/"))) {
    // Both prefixes are 8 characters long, so "auth/v1/token" reaches the handler as "token".
    return auth(request, path.mid(8));
  }
  if (path.startsWith(QStringLiteral("rest/v1/"))) {
    auto userId = bearerUser(request);
    // A missing, unknown or expired token gets the same reply, so a client cannot tell these cases
    // apart.
    if (!userId) {
      return Reply::json(401, {{"code", "PGRST301"},
                               {"details", nullptr},
                               {"hint", nullptr},
                               {"message", "JWT expired"}});
    }
    return rest(request, path.mid(8), *userId);
  }
  return Reply::json(404, {{"message", "no Route matched with those values"}});
}

// The user behind the access token, or nullopt unless the token is known, still marked valid and
// its user exists. The clock plays no part: a token expires here only when its mark is cleared.
std::optional<std::string> AccountServer::bearerUser(const Request& request) const {
  auto header = request.header("Authorization");
  if (!header || !header->startsWith("Bearer ")) {
    return std::nullopt;
  }
  // Skips the 7 characters of "Bearer ", the space included.
  auto it = access_.find(header->mid(7).toStdString());
  if (it == access_.end() || !it->second.valid || !user(it->second.userId)) {
    return std::nullopt;
  }
  return it->second.userId;
}

std::string AccountServer::addUser(const std::string& email, const std::string& password,
                                   bool confirmed, const std::string& displayName,
                                   const std::string& friendCode) {
  User user;
  user.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  user.email = email;
  user.password = password;
  user.confirmed = confirmed;
  user.displayName = displayName.empty() ? email.substr(0, email.find('@')) : displayName;
  // A value from 0 to 359, the same for the same email within a run.
  user.hue = static_cast<int>(std::hash<std::string>{}(email) % 360);
  // The default is the first 8 hex digits of a random id, in capitals.
  user.friendCode = friendCode.empty()
                        ? QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper().toStdString()
                        : friendCode;
  users_.push_back(user);
  return user.id;
}

// Makes a new pair and remembers which refresh token belongs to the access token. Pairs issued
// earlier stay valid.
AccountServer::Tokens AccountServer::issue(const std::string& userId) {
  Tokens tokens{randomToken(), randomToken()};
  access_[tokens.access] = {userId, true, tokens.refresh};
  refresh_[tokens.refresh] = {userId, true};
  return tokens;
}

void AccountServer::expireAccessTokens(const std::string& userId) {
  for (auto& [token, access] : access_) {
    if (access.userId == userId) {
      // Marked, not erased, and the refresh tokens are left alone: the next request for rows gets
      // a 401, while a client can still ask for new tokens.
      access.valid = false;
    }
  }
}

bool AccountServer::refreshTokenValid(const std::string& token) const {
  auto it = refresh_.find(token);
  return it != refresh_.end() && it->second.second;
}

// Plays the user's consent in the browser and returns the one-time code. The result is empty for
// another path, a challenge method other than "s256" in lower case, or an unknown user.
std::string AccountServer::authorize(const QUrl& authorizeURL, const std::string& userId) {
  const QUrlQuery query(authorizeURL);
  if (authorizeURL.path() != QStringLiteral("/auth/v1/authorize") ||
      query.queryItemValue(QStringLiteral("code_challenge_method")) != QStringLiteral("s256") ||
      !user(userId)) {
    return {};
  }
  const std::string code = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  // The PKCE challenge is kept with the user under the code.
  codes_[code] = {userId, query.queryItemValue(QStringLiteral("code_challenge")).toStdString()};
  return code;
}

// The address the browser would be sent back to, or an empty URL when authorize refuses.
QUrl AccountServer::redirect(const QUrl& authorizeURL, const std::string& userId) {
  const std::string code = authorize(authorizeURL, userId);
  if (code.empty()) {
    return {};
  }
  QUrl url(
      QUrlQuery(authorizeURL).queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded));
  QUrlQuery query(url);
  // Added to the query the target already has: one ending in "?a=1" becomes "?a=1&code=" and the
  // code.
  query.addQueryItem(QStringLiteral("code"), QString::fromStdString(code));
  url.setQuery(query);
  return url;
}

// Stores one row with a direction, from requester to addressee.
void AccountServer::befriend(const std::string& requester, const std::string& addressee,
                             bool accepted) {
  friendships_.push_back({requester, addressee, accepted ? "accepted" : "pending"});
}

void AccountServer::record(const std::string& userId, const std::string& day, int seatedMinutes,
                           int activeMinutes, int steps) {
  // Keyed by user and day, so a second call for the same day replaces the figures and does not add
  // to them.
  daily_[{userId, day}] = {{"user_id", userId},
                           {"day", day},
                           {"seated_minutes", seatedMinutes},
                           {"active_minutes", activeMinutes},
                           {"steps", steps},
                           {"sessions", 1},
                           {"source", "mac"}};
}

void AccountServer::setSharing(const std::string& userId, bool shareActivity) {
  for (auto& u : users_) {
    if (u.id == userId) {
      u.shareActivity = shareActivity;
    }
  }
}

void AccountServer::confirm(const std::string& email) {
  for (auto& u : users_) {
    if (u.email == email) {
      u.confirmed = true;
    }
  }
}

// An unknown email gives an empty string.
std::string AccountServer::mailedCode(const std::string& email) const {
  const User* u = userByEmail(email);
  return u ? u->pendingCode : std::string();
}

// Points into users_, so use it before users_ changes and do not keep it. An unknown id gives
// nullptr.
const AccountServer::User* AccountServer::user(const std::string& id) const {
  for (const auto& u : users_) {
    if (u.id == id) {
      return &u;
    }
  }
  return nullptr;
}

const AccountServer::User* AccountServer::userByEmail(const std::string& email) const {
  for (const auto& u : users_) {
    if (u.email == email) {
      return &u;
    }
  }
  return nullptr;
}

// Issues a new pair at each call. The user must exist, since the pointer from user is used without
// a check.
nlohmann::json AccountServer::tokenReply(const std::string& userId) {
  const Tokens tokens = issue(userId);
  const User& u = *user(userId);
  // Seconds since the Unix epoch, so expires_at is an absolute time and expires_in a duration.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return {{"access_token", tokens.access},
          {"token_type", "bearer"},
          {"expires_in", tokenLifetime},
          {"expires_at", now + tokenLifetime},
          {"refresh_token", tokens.refresh},
          {"user",
           {{"id", u.id},
            {"aud", "authenticated"},
            {"role", "authenticated"},
            {"email", u.email},
            {"app_metadata", {{"provider", "email"}}}}}};
}

}  // namespace oskavel

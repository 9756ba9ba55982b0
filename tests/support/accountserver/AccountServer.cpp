#include "support/accountserver/AccountServer.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QUuid>

#include <stdexcept>

namespace oskavel {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string randomToken() {
  return QUuid::createUuid().toString(QUuid::Id128).toStdString() +
         QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

}  // namespace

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

QString AccountServer::Request::query() const {
  const auto q = target.indexOf('?');
  return q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
}

std::optional<QByteArray> AccountServer::Request::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

nlohmann::json AccountServer::Request::json() const {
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
    : publishableKey_(std::move(publishableKey)), server_(std::make_unique<QTcpServer>()) {
  if (!server_->listen(QHostAddress::LocalHost, 0)) {
    throw std::runtime_error("the account stand-in cannot listen on 127.0.0.1");
  }
  connect(server_.get(), &QTcpServer::newConnection, this, &AccountServer::accept);
}

AccountServer::~AccountServer() {
  for (auto& [socket, connection] : connections_) {
    socket->disconnect(this);
    socket->abort();
    delete socket;
  }
}

QUrl AccountServer::baseURL() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort()));
}

void AccountServer::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(nullptr);
    connections_[socket] = {};
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      connections_.erase(socket);
      socket->deleteLater();
    });
  }
}

void AccountServer::readFrom(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) {
    return;
  }
  Connection& connection = it->second;
  connection.buffer += socket->readAll();
  while (!connection.waiting) {
    const auto end = connection.buffer.indexOf("\r\n\r\n");
    if (end < 0) {
      return;
    }
    const QList<QByteArray> lines = connection.buffer.left(end).split('\n');
    const QList<QByteArray> start = lines.front().trimmed().split(' ');
    if (start.size() < 2) {
      socket->abort();
      return;
    }
    Request request{start[0], start[1], {}, {}};
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const auto colon = lines[i].indexOf(':');
      if (colon > 0) {
        request.headers.emplace_back(lines[i].left(colon).trimmed(),
                                     lines[i].mid(colon + 1).trimmed());
        if (request.headers.back().first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
          length = request.headers.back().second.toLongLong();
        }
      }
    }
    if (connection.buffer.size() < end + 4 + length) {
      return;
    }
    request.body = connection.buffer.mid(end + 4, length);
    connection.buffer.remove(0, end + 4 + length);
    requests_.push_back(request);

    if (holding_.contains(request.path())) {
      connection.waiting = true;
      held_.push_back({socket, request});
      return;
    }
    write(socket, answer(request));
  }
}

void AccountServer::write(QTcpSocket* socket, const Reply& reply) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) +
                   "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  for (const auto& [name, value] : reply.headers) {
    out += name + ": " + value + "\r\n";
  }
  out += "\r\n" + reply.body;
  socket->write(out);
}

void AccountServer::failNext(const QString& path, Reply reply, int times) {
  for (int i = 0; i < times; ++i) {
    faults_[path].push_back(reply);
  }
}

void AccountServer::hold(const QString& path) {
  holding_.insert(path);
}

void AccountServer::release() {
  holding_.clear();
  auto held = std::move(held_);
  held_.clear();
  for (auto& entry : held) {
    if (!entry.socket) {
      continue;
    }
    write(entry.socket, answer(entry.request));
    auto it = connections_.find(entry.socket.data());
    if (it != connections_.end()) {
      it->second.waiting = false;
      readFrom(entry.socket.data());
    }
  }
}

void AccountServer::abortHeld() {
  holding_.clear();
  auto held = std::move(held_);
  held_.clear();
  for (auto& entry : held) {
    if (entry.socket) {
      entry.socket->abort();
    }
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

AccountServer::Reply AccountServer::answer(const Request& request) {
  const QString path = request.path();
  if (auto it = faults_.find(path); it != faults_.end() && !it->second.empty()) {
    Reply reply = it->second.front();
    it->second.erase(it->second.begin());
    return reply;
  }
  if (request.header("apikey") != QByteArray::fromStdString(publishableKey_)) {
    return Reply::json(401,
                       {{"message", "Invalid API key"}, {"hint", "Double check your API key."}});
  }
  if (path.startsWith(QStringLiteral("auth/v1/"))) {
    return auth(request, path.mid(8));
  }
  if (path.startsWith(QStringLiteral("rest/v1/"))) {
    auto userId = bearerUser(request);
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

std::optional<std::string> AccountServer::bearerUser(const Request& request) const {
  auto header = request.header("Authorization");
  if (!header || !header->startsWith("Bearer ")) {
    return std::nullopt;
  }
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
  user.hue = static_cast<int>(std::hash<std::string>{}(email) % 360);
  user.friendCode = friendCode.empty()
                        ? QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper().toStdString()
                        : friendCode;
  users_.push_back(user);
  return user.id;
}

AccountServer::Tokens AccountServer::issue(const std::string& userId) {
  Tokens tokens{randomToken(), randomToken()};
  access_[tokens.access] = {userId, true, tokens.refresh};
  refresh_[tokens.refresh] = {userId, true};
  return tokens;
}

void AccountServer::expireAccessTokens(const std::string& userId) {
  for (auto& [token, access] : access_) {
    if (access.userId == userId) {
      access.valid = false;
    }
  }
}

bool AccountServer::refreshTokenValid(const std::string& token) const {
  auto it = refresh_.find(token);
  return it != refresh_.end() && it->second.second;
}

std::string AccountServer::authorize(const QUrl& authorizeURL, const std::string& userId) {
  const QUrlQuery query(authorizeURL);
  if (authorizeURL.path() != QStringLiteral("/auth/v1/authorize") ||
      query.queryItemValue(QStringLiteral("code_challenge_method")) != QStringLiteral("s256") ||
      !user(userId)) {
    return {};
  }
  const std::string code = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  codes_[code] = {userId, query.queryItemValue(QStringLiteral("code_challenge")).toStdString()};
  return code;
}

void AccountServer::befriend(const std::string& requester, const std::string& addressee,
                             bool accepted) {
  friendships_.push_back({requester, addressee, accepted ? "accepted" : "pending"});
}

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

nlohmann::json AccountServer::tokenReply(const std::string& userId) {
  const Tokens tokens = issue(userId);
  const User& u = *user(userId);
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

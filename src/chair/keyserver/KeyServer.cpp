#include "chair/keyserver/KeyServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "chair/keyserver/KeyFetch.h"
#include "chair/keyserver/KeyServerConfig.h"
#include "chair/keyserver/KeyServerReply.h"
#include "chair/keyserver/MacInfo.h"
#include "platform/Defaults.h"
#include "platform/NetworkThread.h"
#include "platform/SafeRedirects.h"
#include "platform/UrlPolicy.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

QString qtText(const std::string& text) {
  return QString::fromStdString(text);
}

std::string upperCased(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

// The transport errors that mean there is no network at all, rather than a problem
// with the server: the session's network went away, a temporary network failure,
// background data not allowed, and a connection lost before any reply.
bool isOffline(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::RemoteHostClosedError:
      return true;
    default:
      return false;
  }
}

template <class Record>
std::optional<std::string> encoded(const Record& record) {
  try {
    return nlohmann::json(record).dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;  // text that is not UTF-8: the request goes without a body
  }
}

QUrl endpoint(const std::string& base, const char* path) {
  QUrl url(qtText(base));
  QString joined = url.path();
  if (!joined.endsWith(QLatin1Char('/'))) {
    joined += QLatin1Char('/');
  }
  url.setPath(joined + QLatin1String(path));
  return url;
}

}  // namespace

std::string KeyServer::Failure::description() const {
  return KeyFetch::describe(code, message);
}

KeyServer::KeyServer(Defaults& defaults, MacInfo& macInfo, NetworkThread& network,
                     std::chrono::milliseconds timeout, std::string builtInBase)
    : defaults_(defaults),
      macInfo_(macInfo),
      network_(network),
      timeout_(timeout),
      builtInBase_(std::move(builtInBase)) {}

std::string KeyServer::builtInURL() {
  return OSKAVEL_KEYSERVER_URL;
}

bool KeyServer::isUsableBase(const std::string& text) {
  return UrlPolicy::isSecureOrLocal(QUrl(qtText(text), QUrl::StrictMode));
}

std::string KeyServer::baseURL() const {
  if (auto stored = Preferences::keyServerURL.read(defaults_); stored && isUsableBase(*stored)) {
    return *stored;
  }
  return isUsableBase(builtInBase_) ? builtInBase_ : std::string();
}

void KeyServer::challenge(const std::string& serial, Completion<KeyChallenge> completion) const {
  post("v1/challenge", encoded(nlohmann::json{{"serial", serial}}),
       [completion = std::move(completion)](const KeyServerReply& outcome) {
         completion(outcome.interpret<KeyChallenge>());
       });
}

void KeyServer::keys(const KeyFetchRequest& request, Completion<KeyServerKeys> completion) const {
  post(
      "v1/keys", encoded(request),
      [serial = request.serial, completion = std::move(completion)](const KeyServerReply& outcome) {
        auto result = outcome.interpret<KeyServerKeys>();
        // Saving a pair takes it away from any other serial that held it, so a
        // pair for another chair than the one asked for must never get that far.
        if (const auto* keys = std::get_if<KeyServerKeys>(&result);
            keys && upperCased(keys->serial) != upperCased(serial)) {
          result = Failure{std::nullopt, "The key server's keys don't match this Oskavel."};
        }
        completion(std::move(result));
      });
}

void KeyServer::activity(const ActivityPayload& payload,
                         Completion<ActivityReply> completion) const {
  post("v1/activity", encoded(payload),
       [completion = std::move(completion)](const KeyServerReply& outcome) {
         completion(outcome.interpret<ActivityReply>());
       });
}

void KeyServer::post(const char* path, std::optional<std::string> body,
                     std::function<void(const KeyServerReply&)> done) const {
  // The base and the facts are read now, on the caller's thread, so a changed
  // preference applies to the next request.
  const std::string base = baseURL();
  if (base.empty()) {
    // Still answered later on the network thread, as every call is.
    network_.post([done = std::move(done)](QNetworkAccessManager&) {
      KeyServerReply outcome;
      outcome.notSetUp = true;
      done(outcome);
    });
    return;
  }
  QNetworkRequest request(endpoint(base, path));
  request.setTransferTimeout(static_cast<int>(timeout_.count()));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // A redirect must keep to https, or http on this computer, as the base does.
  SafeRedirects::prepare(request);
  request.setHeader(QNetworkRequest::UserAgentHeader, qtText("Oskavel/" + MacInfo::appVersion()));
  for (const auto& [name, value] : macInfo_.headers()) {
    request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  QByteArray bytes = body ? QByteArray::fromStdString(*body) : QByteArray();

  network_.post([request, bytes, done = std::move(done)](QNetworkAccessManager& manager) {
    QNetworkReply* reply = manager.post(request, bytes);
    SafeRedirects::watch(*reply);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
      KeyServerReply outcome;
      QNetworkReply::NetworkError error = reply->error();
      if (const auto hop = SafeRedirects::refusedHop(*reply)) {
        outcome.transportError =
            SafeRedirects::refusedText(*hop, QStringLiteral("key server")).toStdString();
        reply->deleteLater();
        done(outcome);
        return;
      }
      if (error != QNetworkReply::NoError) {
        outcome.transportError = reply->errorString().toStdString();
      }
      outcome.offline = isOffline(error);
      QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (status.isValid()) {
        outcome.status = status.toInt();
        outcome.data = reply->readAll().toStdString();
      }
      reply->deleteLater();
      done(outcome);
    });
  });
}

}  // namespace oskavel

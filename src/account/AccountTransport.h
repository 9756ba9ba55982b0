#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QNetworkReply;

namespace oskavel {

// What came back for one request: the HTTP status (0 without an HTTP reply), the
// body parsed as JSON (null when empty or not JSON; bare texts and numbers count),
// and the error text when the request got no reply at all.
struct HttpReply {
  int status = 0;
  nlohmann::json value;
  std::optional<std::string> transportError;
};

// Sends the account's JSON requests. It lives on the main thread with its own
// network access manager: the replies are small and every one of them changes the
// client's state, which lives on the main thread too, so parsing them there costs
// less than a hop to a network thread and back.
class AccountTransport : public QObject {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;

  explicit AccountTransport(std::chrono::milliseconds timeout, QObject* parent = nullptr);
  ~AccountTransport() override;

  // Headers are set in the given order; `done` runs once, later, on this thread,
  // unless the transport is destroyed first.
  void send(const QUrl& url, const std::string& method, const Headers& headers,
            const std::optional<std::string>& body, std::function<void(HttpReply)> done);

 private:
  void finished(QNetworkReply* reply, const std::function<void(HttpReply)>& done);

  std::chrono::milliseconds timeout_;
  QNetworkAccessManager manager_;
  std::set<QNetworkReply*> pending_;
};

}  // namespace oskavel

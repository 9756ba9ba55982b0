#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;

namespace oskavel {

// One running Oskavel per user. The first process listens on a socket only its user
// can reach; a later launch hands its request (arguments such as a URL to open or a
// request to show the menu) to the first and exits before touching anything else.
class SingleInstance : public QObject {
 public:
  // A socket path in the user's runtime folder, named for the user.
  static QString defaultName();
  // Requests larger than this are cut off (a local client could send anything).
  static constexpr qint64 maxMessageBytes = 64 * 1024;

  // At most this many requests wait for `serve`; later ones are dropped.
  static constexpr int maxWaitingRequests = 16;

  explicit SingleInstance(QString name = defaultName());
  ~SingleInstance() override;

  // True when this process is now the one instance; false when another instance
  // answered and received `request`.
  bool claim(const QStringList& request);

  // Hands `handler` the requests of later launches, on the main thread: first, at once,
  // those that came in since `claim` (the socket listens from then on, while the rest
  // of the application starts, and any event loop run meanwhile reads them), then each
  // as it comes.
  void serve(std::function<void(const QStringList& request)> handler);

 private:
  void accept();
  void deliver(QStringList request);

  QString name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void(const QStringList& request)> handler_;
  std::vector<QStringList> waiting_;
};

}  // namespace oskavel

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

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

  explicit SingleInstance(QString name = defaultName());
  ~SingleInstance() override;

  // True when this process is now the one instance; false when another instance
  // answered and received `request`.
  bool claim(const QStringList& request);

  // Requests from later launches, on the main thread.
  std::function<void(const QStringList& request)> onRequest;

 private:
  void accept();

  QString name_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace oskavel

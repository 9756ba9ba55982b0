#include "platform/linux/LogindSleepWatcher.h"

#include <QDBusMessage>

namespace oskavel {

namespace {

class SleepSignalReceiver : public QObject {
  Q_OBJECT
 public:
  explicit SleepSignalReceiver(std::function<void()> woke) : woke_(std::move(woke)) {}

 public Q_SLOTS:
  void prepareForSleep(bool start) {
    if (!start) {
      woke_();
    }
  }

 private:
  std::function<void()> woke_;
};

}  // namespace

LogindSleepWatcher::LogindSleepWatcher(QDBusConnection connection)
    : connection_(std::move(connection)),
      receiver_(std::make_unique<SleepSignalReceiver>([this] { woke(); })) {
  listening_ = connection_.isConnected() &&
               connection_.connect(QString::fromLatin1(service), QString::fromLatin1(path),
                                   QString::fromLatin1(interface), QString::fromLatin1(member),
                                   receiver_.get(), SLOT(prepareForSleep(bool)));
}

LogindSleepWatcher::~LogindSleepWatcher() {
  if (listening_) {
    connection_.disconnect(QString::fromLatin1(service), QString::fromLatin1(path),
                           QString::fromLatin1(interface), QString::fromLatin1(member),
                           receiver_.get(), SLOT(prepareForSleep(bool)));
  }
}

}  // namespace oskavel

#include "LogindSleepWatcher.moc"

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

class QDBusServiceWatcher;

namespace oskavel {

// The D-Bus system tray (StatusNotifierItem): present while the watcher
// "org.kde.StatusNotifierWatcher" runs on the session bus and says a host (a panel
// that shows the items) has registered with it. Followed through the name's owner
// and the watcher's host signals; asked without waiting.
class StatusNotifierWatch : public QObject {
  Q_OBJECT

 public:
  explicit StatusNotifierWatch(QDBusConnection bus = QDBusConnection::sessionBus());
  ~StatusNotifierWatch() override;

  bool available() const { return hostRegistered_; }
  // Whether the first question has been answered (at once without a bus).
  bool answered() const { return answered_; }
  // Told when `available()` changes, and at the first answer.
  std::function<void()> onChange;

 private Q_SLOTS:
  void hostsChanged();

 private:
  // What the watcher said, or that it went: told on a change and on the first answer.
  void answer(bool registered);

  QDBusConnection bus_;
  QDBusServiceWatcher* watcher_ = nullptr;
  bool hostRegistered_ = false;
  bool answered_ = false;
  unsigned asked_ = 0;  // only the answer to the latest question counts
};

}  // namespace oskavel

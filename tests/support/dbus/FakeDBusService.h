#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <string>

namespace oskavel {

// The skeleton of a stand-in D-Bus service on a private bus: a virtual object at `path`
// that owns the well-known name `service`, on a connection of its own. A subclass
// answers calls in handleMessage and sends its signals on connection(). serve() and
// stop() run on the thread that serves it, where the bus keeps its helper objects; one
// still serving when it goes is stopped then.
class FakeDBusService : public QDBusVirtualObject {
 public:
  FakeDBusService(
      const std::string& address, QString connectionName, QString service, QString path,
      QDBusConnection::VirtualObjectRegisterOption options = QDBusConnection::SingleNode);
  ~FakeDBusService() override;
  FakeDBusService(const FakeDBusService&) = delete;
  FakeDBusService& operator=(const FakeDBusService&) = delete;

  // Connects, registers the object and claims the name; false when the bus refused.
  bool serve();
  // Unregisters the object and disconnects: the service is gone from the bus.
  void stop();

  QString introspect(const QString&) const override { return {}; }

 protected:
  QDBusConnection& connection() { return connection_; }
  const QString& path() const { return path_; }

 private:
  const QString address_;
  const QString connectionName_;
  const QString service_;
  const QString path_;
  const QDBusConnection::VirtualObjectRegisterOption options_;
  QDBusConnection connection_{QString()};
  bool serving_ = false;
};

}  // namespace oskavel

#include "support/dbus/FakeDBusService.h"

#include <utility>

namespace oskavel {

FakeDBusService::FakeDBusService(const std::string& address, QString connectionName,
                                 QString service, QString path,
                                 QDBusConnection::VirtualObjectRegisterOption options)
    : address_(QString::fromStdString(address)),
      connectionName_(std::move(connectionName)),
      service_(std::move(service)),
      path_(std::move(path)),
      options_(options) {}

FakeDBusService::~FakeDBusService() {
  stop();
}

bool FakeDBusService::serve() {
  connection_ = QDBusConnection::connectToBus(address_, connectionName_);
  serving_ = true;
  return connection_.registerVirtualObject(path_, this, options_) &&
         connection_.registerService(service_);
}

void FakeDBusService::stop() {
  if (!serving_) {
    return;
  }
  serving_ = false;
  connection_.unregisterObject(path_, QDBusConnection::UnregisterTree);
  connection_ = QDBusConnection(QString());
  QDBusConnection::disconnectFromBus(connectionName_);
}

}  // namespace oskavel

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>
#include <atomic>
#include <string>
#include <vector>

#include "support/dbus/FakeDBusService.h"

namespace oskavel {

// A secret service that answers only when told to, as a keyring does while its unlock
// prompt waits for the user: it owns the Secret Service's name on one bus and holds
// every call it gets until `release()`; from then on it hands each call (those it held
// and every later one) to the real secret service on another bus, and its answer back.
// Serves from a thread of its own.
class HeldSecretService : public FakeDBusService {
 public:
  HeldSecretService(const std::string& address, const std::string& realAddress);
  ~HeldSecretService() override;

  // Claims the name on the bus, from the serving thread; false when the bus refused.
  bool start();
  // The calls held so far; from any thread.
  int heldCalls() const { return held_.load(); }
  // Ends the wait: the held calls are passed on, and every later one at once.
  void release();

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  void pass(const QDBusMessage& message);

  const QString realAddress_;
  QThread thread_;
  std::atomic<int> held_{0};
  // The serving thread's own.
  bool released_ = false;
  std::vector<QDBusMessage> waiting_;
  QDBusConnection real_{QString()};
};

}  // namespace oskavel

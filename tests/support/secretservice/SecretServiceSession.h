#pragma once

#include <memory>

#include "support/dbus/PrivateBus.h"
#include "support/secretservice/HeldSecretService.h"
#include "support/secretservice/SecretServiceDaemon.h"

namespace oskavel {

// The start-up of a test of real secret storage: a private bus made the process's
// session bus and, unless told otherwise, gnome-keyring on it; or, held, a secret
// service on it that holds every call until `release()` and then answers as the
// gnome-keyring on a second bus does. Call `start()` from SetUp or the test body: it
// skips the test when this process already had a secret service (the first test of a
// process claims it) or when a program cannot start (on CI it fails instead). A test
// body returns when `ready()` is false.
class SecretServiceSession {
 public:
  enum class Service { running, none, held };

  void start(Service service = Service::running);
  bool ready() const { return ready_; }
  // The session bus, for a program the test starts.
  const PrivateBus& bus() const { return *bus_; }

  // Held: the calls held so far, and the end of the wait.
  int heldCalls() const { return held_ ? held_->heldCalls() : 0; }
  void release() {
    if (held_) {
      held_->release();
    }
  }

 private:
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<PrivateBus> realBus_;
  std::unique_ptr<SecretServiceDaemon> daemon_;
  std::unique_ptr<HeldSecretService> held_;
  bool ready_ = false;
};

}  // namespace oskavel

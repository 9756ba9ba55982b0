#pragma once

#include <memory>

#include "support/dbus/PrivateBus.h"
#include "support/secretservice/SecretServiceDaemon.h"

namespace oskavel {

// The start-up of a test of real secret storage: a private bus made the process's
// session bus and, unless told otherwise, gnome-keyring on it. Call `start()` from
// SetUp or the test body: it skips the test when this process already had a secret
// service (the first test of a process claims it) or when a program cannot start
// (on CI it fails instead). A test body returns when `ready()` is false.
class SecretServiceSession {
 public:
  enum class Service { running, none };

  void start(Service service = Service::running);
  bool ready() const { return ready_; }

 private:
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<SecretServiceDaemon> daemon_;
  bool ready_ = false;
};

}  // namespace oskavel

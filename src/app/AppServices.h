#pragma once

#include <QString>
#include <string>

namespace oskavel {

// The services the application delegate starts at launch, each at its place in the
// start-up, and stops at quit. The composition root runs the real ones; tests note
// the calls.
class AppServices {
 public:
  virtual ~AppServices() = default;

  virtual void startAccount() = 0;
  // Activity tracking, with the identifier of the controller's step estimator.
  virtual void startActivity(const std::string& estimator) = 0;
  // At quit, after the usage service's last heartbeat: saves the session log and
  // stops the phone server.
  virtual void stopActivity() = 0;
  virtual void startSimulator() = 0;
  // The update schedule: the first check, the hourly one and those after wakes.
  virtual void startUpdateChecks() = 0;
  // The browser's sign-in redirect, handed on by a later launch.
  virtual void handleAuthCallback(const QString& url) = 0;
};

}  // namespace oskavel

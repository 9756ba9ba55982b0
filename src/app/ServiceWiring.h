#pragma once

#include <memory>

namespace oskavel {

class AppActivity;
class AppChair;
class AppDelegate;
class Usage;

// How the running services meet. The composition root calls each once, after it has
// built the services and before the delegate starts them.
struct ServiceWiring {
  // Every heartbeat of the usage service, an idle one too, reaches activity tracking.
  static void heartbeat(Usage& usage, AppActivity& activity);
  // The step scaling shared by activity tracking and the controller: the stride and
  // travel scale into the controller now and on every change, a finished calibration
  // walk back to activity tracking. Activity tracking holds the controller weakly, as
  // it may be gone at shutdown.
  static void stepEstimation(AppActivity& activity, const std::shared_ptr<AppChair>& chair);
  // What the delegate follows: every change of the chair (the status timer's duty, on
  // the main thread), a click on a reminder and the phones' changes. Usage and activity
  // may be none.
  static void delegate(AppDelegate& delegate, AppChair& chair, Usage* usage, AppActivity* activity);
};

}  // namespace oskavel

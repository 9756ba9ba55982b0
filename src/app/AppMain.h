#pragma once

#include <functional>
#include <optional>

#include "app/Services.h"

namespace oskavel {

struct AppArguments;

// The application's run, once the command line asks for one: the application object
// and its identity, one instance per user, the services, the event loop and the
// orderly shutdown however the run ends (Quit, a termination signal, the relaunch
// after an update). Returns the exit status.
struct AppMain {
  // For a program that runs the application under test.
  struct Hooks {
    // Adjusts what the services are built with.
    std::function<void(Services::Options&)> options;
    // Once the delegate has started, before the event loop runs.
    std::function<void(Services&)> started;
  };
  // `failedUpdate`: why this copy was put back and started again instead of an
  // update's (Relaunch::takeFailure).
  static int run(const AppArguments& arguments, int argc, char** argv,
                 std::optional<Relaunch::Failure> failedUpdate, const Hooks& hooks = {});
};

}  // namespace oskavel

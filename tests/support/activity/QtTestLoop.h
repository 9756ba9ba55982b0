#pragma once

#include <chrono>
#include <functional>

namespace oskavel {

// The Qt application object tests need for event loops, created once per process.
void ensureQtApplication();

// Runs the Qt event loop until `done` holds or `timeout` passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs the events already posted to this thread.
void processPendingEvents();

}  // namespace oskavel

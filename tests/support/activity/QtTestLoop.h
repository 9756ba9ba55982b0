#pragma once

namespace oskavel {

// The Qt application object tests need for event loops, created once per process.
void ensureQtApplication();

// Runs the events already posted to this thread.
void processPendingEvents();

}  // namespace oskavel

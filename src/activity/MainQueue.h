#pragma once

#include <functional>

namespace oskavel {

// Runs work later on the main thread. Services take one so that tests can run the
// queued work themselves; the application passes `qtMainQueue()`.
using MainQueue = std::function<void(std::function<void()>)>;

// Posts to the Qt application's thread (the GUI thread).
MainQueue qtMainQueue();

}  // namespace oskavel

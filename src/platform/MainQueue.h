#pragma once

#include <functional>

namespace oskavel {

// Runs work later on the main thread. Services take one so that tests can run the
// queued work themselves; the application passes `qtMainQueue`.
using MainQueue = std::function<void(std::function<void()>)>;

// What the Qt poster does with work while there is no Qt application (in tests, or
// after the application object is gone).
enum class WithoutApplication {
  drop,       // the work never runs
  runAtOnce,  // the work runs on the calling thread
};

// Posts to the Qt application's thread (the GUI thread).
MainQueue qtMainQueue(WithoutApplication without);

}  // namespace oskavel

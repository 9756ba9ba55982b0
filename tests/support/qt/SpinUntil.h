#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <utility>

namespace oskavel {

// Runs the calling thread's Qt event loop until `done()` holds, for at most `limit`;
// returns done(). Between checks the thread sleeps until an event comes (at most a
// few milliseconds), and objects deleted later (deleteLater) go as they do in the
// application.
template <class Done>
bool spinUntil(Done done, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!done()) {
    if (deadline.hasExpired()) {
      return false;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, 5)), &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The default limit is generous: a loaded machine runs the tests several times slower,
// and a condition that holds ends the wait at once.
template <class Done>
bool spinUntil(Done done, int milliseconds = 30000) {
  return spinUntil(std::move(done), std::chrono::milliseconds(milliseconds));
}

// Runs the events already posted to this thread, and those they post in turn, a few
// rounds deep; for checking what a step has (or has not) set off at once.
inline void processPendingEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace oskavel

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace oskavel {

// Runs the Qt event loop until `done` holds, for at most `milliseconds`; returns done().
template <class Done>
bool spinUntil(Done done, int milliseconds = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

}  // namespace oskavel

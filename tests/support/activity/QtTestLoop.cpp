#include "support/activity/QtTestLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace oskavel {

void ensureQtApplication() {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "oskavel-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives as long as the test process
  }
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout.count()) {
      return done();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

void processPendingEvents() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace oskavel

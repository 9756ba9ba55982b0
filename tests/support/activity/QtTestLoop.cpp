/*
 * Creates the Qt application object on first use and lets a test without a running event loop
 * deliver queued events.
 */
#include "support/activity/QtTestLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace oskavel {

void ensureQtApplication() {
  if (!QCoreApplication::instance()) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "oskavel-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives as long as the test process
  }
}

void processPendingEvents() {
  // Later passes pick up events that handlers posted during earlier ones.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

}  // namespace oskavel

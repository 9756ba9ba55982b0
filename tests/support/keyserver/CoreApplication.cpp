#include "support/keyserver/CoreApplication.h"

#include <QCoreApplication>
#include <mutex>

namespace oskavel {

void ensureCoreApplication() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication::instance()) {
      return;
    }
    static int argc = 1;
    static char name[] = "oskavel-test";
    static char* argv[] = {name, nullptr};
    // Lives until the program ends; destroyed after every test has run.
    static QCoreApplication app(argc, argv);
  });
}

}  // namespace oskavel

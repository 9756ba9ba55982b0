#include "app/AppMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/AppIdentity.h"
#include "app/SignalPipe.h"
#include "app/SingleInstance.h"
#include "app/Termination.h"
#include "platform/LogCategories.h"

namespace oskavel {

namespace {

// For the test of a hand-over during start-up: OSKAVEL_TEST_SLOW_START_MS runs the event
// loop that long (at most a minute) once the single-instance socket listens, as a slow
// secret store or a prompt can before the application is ready for requests.
void slowStartForTests() {
  const int milliseconds =
      std::min(qEnvironmentVariableIntValue("OSKAVEL_TEST_SLOW_START_MS"), 60000);
  if (milliseconds > 0) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// For the measurements of open windows: OSKAVEL_MEASURE_WINDOW opens "settings" (on
// its first tab), "settings:" and a tab's title, or "activity" once the event loop runs.
void openForMeasurement(AppDelegate& delegate) {
  const QString window = qEnvironmentVariable("OSKAVEL_MEASURE_WINDOW");
  if (window.isEmpty()) {
    return;
  }
  QTimer::singleShot(0, &delegate, [&delegate, window] {
    if (window == QLatin1String("activity")) {
      delegate.showActivity();
    } else if (window.startsWith(QLatin1String("settings:"))) {
      delegate.openSettings(window.mid(9));
    } else if (window == QLatin1String("settings")) {
      delegate.openSettings();
    }
  });
}

int runApplication(SingleInstance& instance, const AppArguments& arguments,
                   Services::Options options, const AppMain::Hooks& hooks) {
  slowStartForTests();
  if (hooks.options) {
    hooks.options(options);
  }
  Services services(options);
  AppDelegate& delegate = services.delegate();
  // A termination signal ends the run whatever is open, as Quit does.
  SignalPipe signalPipe([](int) { QCoreApplication::quit(); });

  delegate.applicationDidFinishLaunching();
  // Only a started delegate takes requests; those handed over earlier waited.
  instance.serve([&delegate](const QStringList& request) { delegate.handleRequest(request); });
  QTimer::singleShot(0, &delegate, [&services] { services.afterLaunch(); });
  // What this launch was started with (an oskavel:// link) is handled as if a later
  // launch had handed it over.
  if (!arguments.addresses.isEmpty()) {
    QTimer::singleShot(0, &delegate, [&delegate, addresses = arguments.addresses] {
      delegate.handleRequest(addresses);
    });
  }
  if (std::getenv("OSKAVEL_STARTUP_TRACE")) {
    // For the start-up measurement: the status item holds its first icon once the
    // event loop runs, or once it is made when it waited for the tray's answer.
    auto announce = [] {
      QTimer::singleShot(0, [] { qCInfo(oskavelApp) << "status item shown"; });
    };
    if (delegate.statusItem()) {
      announce();
    } else {
      delegate.onStatusItemMade = [&delegate, announce] {
        announce();
        delegate.onStatusItemMade = nullptr;
      };
    }
  }
  openForMeasurement(delegate);
  if (hooks.started) {
    hooks.started(services);
  }
  // A request that came while the start-up ran an event loop of its own ended that
  // loop only; the main one is then not entered at all.
  const int result = Termination::requested() ? 0 : QApplication::exec();
  services.shutDown();
  return result;
}

}  // namespace

int AppMain::run(const AppArguments& arguments, int argc, char** argv,
                 std::optional<Relaunch::Failure> failedUpdate, const Hooks& hooks) {
  QApplication app(argc, argv);
  // Every service's lines through its category, so QT_LOGGING_RULES can switch them.
  LogCategories::routeCoreLog();
  AppIdentity::apply();
  QApplication::setQuitOnLastWindowClosed(false);

  // A later launch hands over its addresses (or a request to show the menu) and
  // exits before it touches any service or file.
  SingleInstance instance;
  if (!instance.claim(arguments.request())) {
    return 0;
  }
  const bool demo = arguments.demo || AppArguments::demoFromEnvironment(std::getenv("VARNEL_DEMO"));
  Services::Options options;
  options.demo = demo;
  options.atLogin = arguments.login;
  options.relaunchOptions = arguments.options;
  options.failedUpdate = std::move(failedUpdate);
  return runApplication(instance, arguments, std::move(options), hooks);
}

}  // namespace oskavel

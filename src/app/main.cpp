// The program entry: the command line, one instance per user, the services built and
// wired by Services (the composition root), the event loop and an orderly shutdown on
// quit or signal.
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/AppIdentity.h"
#include "app/GraphicalSession.h"
#include "app/Services.h"
#include "app/SignalPipe.h"
#include "app/SingleInstance.h"
#include "app/update/Relaunch.h"
#include "platform/DescriptorLimit.h"
#include "platform/LogCategories.h"
#include "platform/linux/XTestGuard.h"

using namespace oskavel;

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

int runApplication(SingleInstance& instance, const AppArguments& arguments, bool demo,
                   std::optional<Relaunch::Failure> failedUpdate) {
  slowStartForTests();
  Services services({.demo = demo,
                     .atLogin = arguments.login,
                     .relaunchOptions = arguments.options,
                     .failedUpdate = std::move(failedUpdate)});
  AppDelegate& delegate = services.delegate();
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
    // event loop runs.
    QTimer::singleShot(0, [] { qCInfo(oskavelApp) << "status item shown"; });
  }
  const int result = QApplication::exec();
  services.shutDown();
  return result;
}

// --version, --help and a command line that does not parse end here, before any
// display is needed: the exit status, or none to run.
std::optional<int> answerWithoutRunning(const AppArguments& arguments) {
  switch (arguments.action) {
    case AppArguments::Action::run:
      return std::nullopt;
    case AppArguments::Action::showVersion:
    case AppArguments::Action::showHelp:
      std::printf("%s\n", qPrintable(arguments.text.trimmed()));
      return 0;
    case AppArguments::Action::fail:
      std::fprintf(stderr, "%s\n", qPrintable(arguments.text));
      return 1;
  }
  return 1;
}

QStringList commandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  return arguments;
}

int runWithDisplay(const AppArguments& arguments, int argc, char** argv,
                   std::optional<Relaunch::Failure> failedUpdate) {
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
  return runApplication(instance, arguments, demo, std::move(failedUpdate));
}

}  // namespace

int main(int argc, char** argv) {
  // Started again as the guard of its own XTest keys (see XTestGuard).
  if (argc == 3 && std::string_view(argv[1]) == XTestGuard::commandFlag) {
    return runXTestGuard(argv[2]);
  }
  // Before anything else: a SIGTERM during start-up still ends in the normal shutdown.
  SignalPipe::holdTerminationSignals();
  // Read once and cleared, so nothing this process starts inherits it.
  auto failedUpdate = Relaunch::takeFailure();
  const AppArguments arguments = AppArguments::parse(commandLine(argc, argv));
  if (auto status = answerWithoutRunning(arguments)) {
    return *status;
  }
  // Qt would abort without a display: say so in one line instead.
  if (!GraphicalSession::available(GraphicalSession::processEnvironment, arguments.platform)) {
    std::fprintf(stderr, "%s\n", GraphicalSession::missingMessage);
    return 1;
  }
  // Peers on the network may hold many connections for a while; the saves still need
  // descriptors of their own.
  DescriptorLimit::raiseToHard();
  const int result = runWithDisplay(arguments, argc, argv, std::move(failedUpdate));
  // After an update, once every object is gone (the logs saved, the single-instance
  // socket closed): the new copy in this process's place, or the old one again.
  return Relaunch::execIfRequested() ? result : 1;
}

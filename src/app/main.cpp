// The program entry: the command line, answered without a display where it can be,
// then the application's run (AppMain: one instance per user, the services built and
// wired by Services, the composition root, the event loop and an orderly shutdown on
// quit or signal), and the relaunch after an update.
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string_view>

#include "app/AppArguments.h"
#include "app/AppMain.h"
#include "app/GraphicalSession.h"
#include "app/SignalPipe.h"
#include "app/update/Relaunch.h"
#include "platform/CryptoAtExit.h"
#include "platform/DescriptorLimit.h"
#include "platform/linux/XTestGuard.h"

using namespace oskavel;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  // Before anything uses OpenSSL: threads that end late never meet its clean-up at exit.
  skipCryptoCleanupAtExit();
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
  const int result = AppMain::run(arguments, argc, argv, std::move(failedUpdate));
  // After an update, once every object is gone (the logs saved, the single-instance
  // socket closed): the new copy in this process's place, or the old one again.
  return Relaunch::execIfRequested() ? result : 1;
}

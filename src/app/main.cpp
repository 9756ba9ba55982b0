// The program entry: one instance per user, the services chosen for this desktop,
// the application delegate, the event loop and an orderly shutdown on quit or signal.
#include <QApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "account/AccountConfig.h"
#include "account/OskavelAccount.h"
#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SimulatorReceiver.h"
#include "app/ActivityShellHub.h"
#include "app/AppDelegate.h"
#include "app/ChairShellController.h"
#include "app/QtStatusItems.h"
#include "app/ShellTexts.h"
#include "app/SignalPipe.h"
#include "app/SingleInstance.h"
#include "app/Updater.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"
#include "chair/protocol/StepEstimator.h"
#include "engine/desktop/MacSink.h"
#include "engine/desktop/ScrollTarget.h"
#include "platform/NetworkThread.h"
#include "platform/NoEventPoster.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/DesktopTrayHost.h"
#include "platform/linux/DesktopWebAuthSession.h"
#include "platform/linux/EventPosters.h"
#include "platform/linux/FreedesktopNotifier.h"
#include "platform/linux/PortalMotionPreference.h"
#include "platform/linux/ProcNetworkState.h"
#include "platform/linux/QSettingsDefaults.h"
#include "platform/linux/QtKeychainBackend.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "platform/linux/XTestGuard.h"
#include "usage/NetworkFingerprint.h"
#include "usage/Usage.h"
#include "usage/UsageLogCounter.h"

using namespace oskavel;

namespace {

// "OSKAVEL_EVENT_POSTER=none" runs without posting any input (tests, measurements).
EventPosterChoice choosePoster() {
  const char* forced = std::getenv("OSKAVEL_EVENT_POSTER");
  if (forced && std::string(forced) == "none") {
    return {std::make_shared<NoEventPoster>(),
            "Posting input is switched off (OSKAVEL_EVENT_POSTER=none)."};
  }
  return chooseEventPoster(XTestGuard::application());
}

}  // namespace

int main(int argc, char** argv) {
  // Started again as the guard of its own XTest keys (see XTestGuard).
  if (argc == 3 && std::string_view(argv[1]) == XTestGuard::commandFlag) {
    return runXTestGuard(argv[2]);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Oskavel"));
  QApplication::setOrganizationName(QStringLiteral("Oskavel"));
  QGuiApplication::setDesktopFileName(QStringLiteral("oskavel"));
  QApplication::setQuitOnLastWindowClosed(false);

  // A later launch hands over its arguments (or a request to show the menu) and
  // exits before it touches any service or file.
  QStringList request = QApplication::arguments().mid(1);
  request.removeAll(QStringLiteral("--demo"));
  SingleInstance instance;
  if (!instance.claim(request.isEmpty() ? QStringList{QStringLiteral("show-menu")} : request)) {
    return 0;
  }

  QSettingsDefaults defaults;
  const auto dataDirectory = KeyStore::defaultDirectory();

  // Key-server requests (the usage upload, the key fetch) run on the network thread;
  // it is stopped after the last heartbeat and outlives the controller's use.
  NetworkThread network;
  MacInfo macInfo(defaults);
  KeyServer keyServer(defaults, macInfo, network);

  // The usage service exists before anything can count into it.
  auto notifier = std::make_shared<FreedesktopNotifier>();
  auto fingerprint = std::make_shared<NetworkFingerprint>(std::make_shared<ProcNetworkState>(),
                                                          dataDirectory / NetworkSalt::fileName);
  Usage::configureShared([&defaults, dataDirectory, notifier, fingerprint, &keyServer, &macInfo] {
    UsageEnvironment environment;
    environment.notifier = notifier;
    environment.networkFingerprint = [fingerprint] { return fingerprint->current(); };
    environment.keyServer = &keyServer;
    environment.macInfo = &macInfo;
    environment.showNotificationHelp = [] { Updater::runInFront(ShellTexts::notifications()); };
    return std::make_unique<Usage>(std::make_shared<UsageLog>(dataDirectory / "usage.json"),
                                   defaults, dataDirectory, environment);
  });
  Usage& usage = Usage::shared();

  // Activity tracking: the session log, the phone server and the step scaling.
  Activity::SharedSetup activitySetup;
  activitySetup.defaults = &defaults;
  activitySetup.steps = {StepEstimators::defaultStride, StepEstimators::defaultScale,
                         StepEstimators::calibrationCadence};
  activitySetup.installID = [&macInfo] { return macInfo.installID(); };
  Activity::configureShared(activitySetup);
  ActivityShellHub activity(Activity::shared());

  // The account client signs in through the browser and keeps its session in the
  // user's secret store; it uploads the activity log's recent days.
  QtKeychainBackend keychain;
  DesktopWebAuthSession browser;
  OskavelAccount::installShared([&keychain, &browser, &defaults] {
    OskavelAccount::Options options;
    options.baseURL = AccountConfig::baseURL(&defaults);
    return std::make_unique<OskavelAccount>(
        keychain, browser, [](int count) { return Activity::shared().log().days(count); }, options);
  });

  const EventPosterChoice poster = choosePoster();
  auto accessibility = std::make_shared<AtspiAccessibility>();
  auto sink =
      std::make_shared<MacSink>(poster.poster, std::make_shared<ScrollTarget>(accessibility),
                                std::make_shared<UsageLogCounter>(usage.log()));

  // Keys can be grabbed only on an X11 session.
  std::unique_ptr<X11GlobalHotKey> hotKeys;
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    hotKeys = X11GlobalHotKey::open();
  }

  // A tray that starts after Oskavel (as at login) or goes away is followed; Qt's
  // X11 tray is there only where Qt draws through X11.
  DesktopTrayHost trayHost(QDBusConnection::sessionBus(),
                           QGuiApplication::platformName() == QStringLiteral("xcb")
                               ? std::optional<std::string>(std::string())
                               : std::nullopt);
  AppEnvironment environment;
  environment.defaults = &defaults;
  environment.sink = sink;
  environment.makeController = [&defaults, dataDirectory, &keyServer](Engine& engine) {
    OskavelControllerOptions options;
    options.keyServer = &keyServer;
    return std::make_shared<ChairShellController>(engine, defaults, dataDirectory, options);
  };
  environment.usage = &usage;
  environment.activity = &activity;
  environment.startAccount = [] { OskavelAccount::shared().start(); };
  environment.handleAuthCallback = [](const QString& url) {
    OskavelAccount::shared().handleCallback(QUrl(url));
  };
  // Qt's own tray check would fix its answer for the whole run: the host decides.
  environment.makeStatusItem = [&defaults, &trayHost]() -> std::unique_ptr<StatusItem> {
    if (trayHost.available()) {
      return std::make_unique<TrayStatusItem>();
    }
    return std::make_unique<WindowStatusItem>(defaults.boolValue("showInDock"));
  };
  environment.trayHost = &trayHost;
  environment.hotKeyBackend = hotKeys.get();
  PortalMotionPreference motion;
  environment.motion = &motion;
  environment.accessibilityTrusted = [poster = poster.poster] { return poster->canPost(); };
  environment.accessibilityProblem = poster.problem;
  environment.runAlert = [](const Alert& alert) { return Updater::runInFront(alert); };
  environment.quit = [] { QCoreApplication::quit(); };

  // The simulator hook tells apart a running chair, and has the account upload at once.
  AppDelegate* shell = nullptr;
  SimulatorReceiver::Hooks simulatorHooks;
  simulatorHooks.chairIsRunning = [&shell] {
    return shell && shell->controller() &&
           shell->controller()->snapshot().status == MenuSnapshot::Status::running;
  };
  simulatorHooks.refreshAccount = [] { OskavelAccount::shared().refresh(true); };
  SimulatorReceiver::configureShared(&defaults, simulatorHooks);
  environment.startSimulator = [] { SimulatorReceiver::shared().start(); };

  AppDelegate delegate(environment);
  shell = &delegate;
  instance.onRequest = [&delegate](const QStringList& arguments) {
    delegate.handleRequest(arguments);
  };
  SignalPipe signalPipe([](int) { QCoreApplication::quit(); });

  delegate.applicationDidFinishLaunching();
  if (std::getenv("OSKAVEL_STARTUP_TRACE")) {
    // For the start-up measurement: the status item holds its first icon once the
    // event loop runs.
    QTimer::singleShot(0, [] { std::fprintf(stderr, "oskavel: status item shown\n"); });
  }
  const int result = QApplication::exec();
  delegate.applicationWillTerminate();
  network.stop();
  return result;
}

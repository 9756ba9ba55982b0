// The program entry and the composition root: the command line, one instance per
// user, every service built for this desktop and wired in the order the delegate
// starts them, the event loop and an orderly shutdown on quit or signal. The Linux
// backends come from LinuxBackends and nowhere else.
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "account/AccountConfig.h"
#include "account/OskavelAccount.h"
#include "account/views/FriendsSection.h"
#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SimulatorReceiver.h"
#include "activity/SyncServer.h"
#include "app/ActivityMenuWindow.h"
#include "app/ActivityShellHub.h"
#include "app/AppAlerts.h"
#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/ControllerAppChair.h"
#include "app/GraphicalSession.h"
#include "app/LinuxBackends.h"
#include "app/QtStatusItems.h"
#include "app/SignalPipe.h"
#include "app/SingleInstance.h"
#include "app/update/Relaunch.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateConfig.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateSchedule.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/MacInfo.h"
#include "chair/protocol/StepEstimator.h"
#include "chair/wifi/MacNetwork.h"
#include "chair/wifi/SavedNetworks.h"
#include "engine/desktop/MacSink.h"
#include "engine/desktop/ScrollTarget.h"
#include "platform/DataFile.h"
#include "platform/Defaults.h"
#include "platform/GlobalHotKey.h"
#include "platform/Keychain.h"
#include "platform/LogCategories.h"
#include "platform/MotionPreference.h"
#include "platform/NetworkThread.h"
#include "platform/NotificationBus.h"
#include "platform/Paths.h"
#include "platform/SleepWatcher.h"
#include "platform/TrayHost.h"
#include "platform/UrlSchemeRegistry.h"
#include "platform/WebAuthSession.h"
#include "platform/WifiInfo.h"
#include "platform/linux/XTestGuard.h"
#include "settings/Preferences.h"
#include "ui/AlertRunner.h"
#include "usage/NetworkFingerprint.h"
#include "usage/Usage.h"
#include "usage/UsageLogCounter.h"

using namespace oskavel;

namespace {

// What main() builds and keeps until it returns. The shared instances it installs
// are never destroyed, but nothing uses them once the event loop has ended.
struct Services {
  std::unique_ptr<Defaults> defaults = LinuxBackends::defaults();
  std::filesystem::path dataDirectory = KeyStore::defaultDirectory();
  MacInfo macInfo{*defaults};
  std::unique_ptr<KeyServer> keyServer;
  LinuxBackends::Poster poster;
  std::shared_ptr<MacSink> sink;
  std::unique_ptr<ActivityShellHub> activity;
  std::unique_ptr<Keychain> keychain;
  std::unique_ptr<WebAuthSession> browser;
  std::unique_ptr<UrlSchemeRegistry> schemeRegistry;
  std::unique_ptr<WifiInfo> wifi;
  std::unique_ptr<SavedNetworks> savedNetworks;
  std::unique_ptr<NotificationBus> simulatorBus;
  std::unique_ptr<GlobalHotKey> hotKeys;
  std::unique_ptr<TrayHost> trayHost;
  std::unique_ptr<MotionPreference> motion;
  std::unique_ptr<UpdateInstaller> installer;
  std::unique_ptr<UpdateCheck> updates;
  std::vector<std::unique_ptr<SleepWatcher>> sleepWatchers;
  std::unique_ptr<UpdateSchedule> updateSchedule;
  ControllerAppChair* chair = nullptr;  // made by the delegate, which owns it
  AppDelegate* delegate = nullptr;
};

// Key-server requests (the usage upload, the key fetch) run on the network thread;
// it is stopped after the last heartbeat.
void startNetwork(Services& services) {
  NetworkThread::installShared(std::make_unique<NetworkThread>());
  services.keyServer =
      std::make_unique<KeyServer>(*services.defaults, services.macInfo, NetworkThread::shared());
}

// The usage service exists before anything can count into it. A launch by the
// autostart entry ("--login") counts as one at login.
void installUsage(Services& services, bool atLogin) {
  UsageEnvironment environment;
  environment.launchedAtLogin = atLogin;
  environment.notifier = LinuxBackends::notifier();
  auto fingerprint = std::make_shared<NetworkFingerprint>(
      LinuxBackends::networkState(), services.dataDirectory / NetworkSalt::fileName);
  environment.networkFingerprint = [fingerprint] { return fingerprint->current(); };
  environment.keyServer = services.keyServer.get();
  environment.macInfo = &services.macInfo;
  environment.showNotificationHelp = [] { AlertRunner::runInFront(AppAlerts::notifications()); };
  Usage::installShared(
      std::make_unique<Usage>(std::make_shared<UsageLog>(services.dataDirectory / "usage.json"),
                              *services.defaults, services.dataDirectory, environment));
}

// Activity tracking: the session log, the phone server and the step scaling.
void installActivity(Services& services) {
  Activity::ServerSetup setup;
  setup.defaults = services.defaults.get();
  setup.steps = {StepEstimators::calibrationCadence};
  setup.directory = services.dataDirectory;
  setup.advertiser = LinuxBackends::serviceAdvertiser();
  setup.installID = [&macInfo = services.macInfo] { return macInfo.installID(); };
  Activity::installShared(Activity::withSyncServer(std::move(setup)));
  services.activity = std::make_unique<ActivityShellHub>(Activity::shared());
}

// The account client signs in through the browser and keeps its session in the
// user's secret store; it uploads the activity log's recent days.
void installAccount(Services& services) {
  services.keychain = LinuxBackends::keychain();
  services.browser = LinuxBackends::browser();
  services.schemeRegistry = LinuxBackends::schemeRegistry();
  OskavelAccount::Options options;
  options.baseURL = AccountConfig::baseURL(services.defaults.get());
  OskavelAccount::installShared(std::make_unique<OskavelAccount>(
      *services.keychain, *services.browser,
      [](int count) { return Activity::shared().log().days(count); }, options));
}

// Which network this computer is on, for the chair's Wi-Fi set-up, and the passwords
// of the networks it was set up on, in the user's secret store.
void installMacNetwork(Services& services) {
  services.wifi = LinuxBackends::wifiInfo();
  MacNetwork::installShared(
      std::make_unique<MacNetwork>(*services.wifi, MacNetwork::transportsChoice));
  services.savedNetworks = std::make_unique<SavedNetworks>(*services.keychain);
}

// The engine's event poster, counting into the usage log.
void makeInputSink(Services& services) {
  services.poster = LinuxBackends::eventPoster();
  services.sink = std::make_shared<MacSink>(
      services.poster.poster, std::make_shared<ScrollTarget>(LinuxBackends::accessibility()),
      std::make_shared<UsageLogCounter>(Usage::shared().log()));
}

// The simulator hook tells apart a running chair, and has the account upload at once.
void installSimulator(Services& services) {
  SimulatorReceiver::Hooks hooks;
  hooks.chairIsRunning = [&delegate = services.delegate] {
    return delegate && delegate->controller() &&
           delegate->controller()->snapshot().status == MenuSnapshot::Status::running;
  };
  hooks.syncChanged = [] {
    if (SyncServer* server = Activity::shared().syncServer(); server && server->onChange) {
      server->onChange();
    }
  };
  hooks.refreshAccount = [] { OskavelAccount::shared().refresh(true); };
  services.simulatorBus = LinuxBackends::notificationBus();
  SimulatorReceiver::installShared(std::make_unique<SimulatorReceiver>(
      Activity::shared(), *services.simulatorBus, *services.defaults, hooks));
}

// Updates: the check on its schedule, and the install into this copy's application
// folder, which ends in a relaunch once everything has shut down (see main()).
void makeUpdater(Services& services) {
  UpdateInstallerEnvironment install;
  install.network = &NetworkThread::shared();
  install.publicKey = UpdateConfig::publicKey();
  install.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  install.relaunch = [&defaults = *services.defaults](const std::filesystem::path& binary) {
    Preferences::relaunchAfterUpdate.write(defaults, true);
    Relaunch::request(binary);
    QCoreApplication::quit();
  };
  services.installer = std::make_unique<UpdateInstaller>(install);

  UpdateCheckEnvironment check;
  check.network = &NetworkThread::shared();
  check.manifestURL = UpdateConfig::manifestURL(services.defaults.get());
  check.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  check.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  check.install = [&installer = *services.installer](const QUrl& url, const QString& version,
                                                     const QString& signature) {
    installer.install(url, version, signature);
  };
  services.updates = std::make_unique<UpdateCheck>(check);

  services.sleepWatchers = LinuxBackends::sleepWatchers();
  std::vector<SleepWatcher*> watchers;
  for (const auto& watcher : services.sleepWatchers) {
    watchers.push_back(watcher.get());
  }
  services.updateSchedule = std::make_unique<UpdateSchedule>(
      [&updates = *services.updates] { updates.check(false); }, watchers);
}

// The tray icon, or a small window while the desktop has no tray. The tray host
// decides: Qt's own check would keep its first answer for the whole run.
std::unique_ptr<StatusItem> makeStatusItem(Services& services) {
  if (services.trayHost->available()) {
    return std::make_unique<TrayStatusItem>();
  }
  return std::make_unique<WindowStatusItem>(Preferences::showInDock.read(*services.defaults));
}

// The Activity window over the activity hub, its phone server, the usage history and
// the chair's controller; the delegate makes it on the menu's first "Activity…".
std::unique_ptr<MenuWindow> makeActivityWindow(Services& services) {
  ActivityModel::Sources sources;
  sources.activity = &Activity::shared();
  sources.phones = Activity::shared().syncServer();
  sources.usage = Usage::shared().log().get();
  ActivityWindow::Options options;
  options.refreshAccount = [] { OskavelAccount::shared().refresh(false); };
  options.friends = [&services](std::function<void()> contentChanged) -> QWidget* {
    FriendsSection::Options friends;
    friends.links = services.schemeRegistry.get();
    auto* section = new FriendsSection(OskavelAccount::shared(), friends);
    QObject::connect(section, &FriendsSection::contentChanged, section, std::move(contentChanged));
    return section;
  };
  return std::make_unique<ActivityMenuWindow>(
      sources, services.chair ? &services.chair->controller() : nullptr, std::move(options));
}

// What the delegate starts, in its order: the controller on its engine, the status
// item, the usage heartbeat, the account, activity tracking, the simulator hook and
// the recenter hot key, the update checks.
AppEnvironment delegateEnvironment(Services& services, bool demo) {
  AppEnvironment environment;
  environment.defaults = services.defaults.get();
  environment.sink = services.sink;
  environment.makeController = [&services, demo](Engine& engine) {
    OskavelControllerOptions options;
    options.keyServer = services.keyServer.get();
    options.demo = demo;
    options.gameBridgePort = AppArguments::portFromEnvironment(
        std::getenv(AppArguments::gameBridgePortVariable), options.gameBridgePort);
    options.udpPort = AppArguments::portFromEnvironment(
        std::getenv(AppArguments::chairUdpPortVariable), options.udpPort);
    auto chair = std::make_shared<ControllerAppChair>(engine, *services.defaults,
                                                      services.dataDirectory, options);
    services.chair = chair.get();
    return chair;
  };
  environment.makeStatusItem = [&services] { return makeStatusItem(services); };
  environment.trayHost = services.trayHost.get();
  environment.motion = services.motion.get();
  environment.usage = &Usage::shared();
  environment.startAccount = [] { OskavelAccount::shared().start(); };
  environment.handleAuthCallback = [](const QString& url) {
    OskavelAccount::shared().handleCallback(QUrl(url));
  };
  environment.activity = services.activity.get();
  environment.makeActivityWindow = [&services] { return makeActivityWindow(services); };
  environment.startSimulator = [] { SimulatorReceiver::shared().start(); };
  environment.hotKeyBackend = services.hotKeys.get();
  environment.accessibilityTrusted = [poster = services.poster.poster] {
    return poster->canPost();
  };
  environment.accessibilityProblem = services.poster.problem;
  environment.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  environment.quit = [] { QCoreApplication::quit(); };
  environment.savedLogs = {&Activity::shared().log().saveHealth(),
                           &Usage::shared().log()->saveHealth()};
  environment.updates = services.updates.get();
  environment.startUpdateChecks = [&schedule = *services.updateSchedule] { schedule.start(); };
  environment.savedNetworks = services.savedNetworks.get();
  environment.macNetwork = &MacNetwork::shared();
  environment.chooseKeyFile = []() -> std::optional<QString> {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose the Key File"));
    if (path.isEmpty()) {
      return std::nullopt;
    }
    return path;
  };
  environment.keyServerHost =
      QUrl(QString::fromStdString(KeyServer::builtInURL())).host().toStdString();
  return environment;
}

// Only this instance saves into them from here on: narrow their modes and clear the
// temporary files of saves that a crash or a power cut left behind.
void tidyDataFolders(const Services& services) {
  DataFile::tidyFolder(services.dataDirectory);
  DataFile::tidyFolder(Paths::logDirectory());
}

int runApplication(SingleInstance& instance, bool demo, bool atLogin) {
  Services services;
  tidyDataFolders(services);
  startNetwork(services);
  installUsage(services, atLogin);
  installActivity(services);
  installAccount(services);
  installMacNetwork(services);
  makeInputSink(services);
  installSimulator(services);
  services.hotKeys = LinuxBackends::hotKeys();
  services.trayHost = LinuxBackends::trayHost();
  services.motion = LinuxBackends::motionPreference();
  makeUpdater(services);

  AppDelegate delegate(delegateEnvironment(services, demo));
  services.delegate = &delegate;
  instance.onRequest = [&delegate](const QStringList& request) { delegate.handleRequest(request); };
  SignalPipe signalPipe([](int) { QCoreApplication::quit(); });

  delegate.applicationDidFinishLaunching();
  if (std::getenv("OSKAVEL_STARTUP_TRACE")) {
    // For the start-up measurement: the status item holds its first icon once the
    // event loop runs.
    QTimer::singleShot(0, [] { qCInfo(oskavelApp) << "status item shown"; });
  }
  const int result = QApplication::exec();
  delegate.applicationWillTerminate();
  NetworkThread::shared().stop();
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

int runWithDisplay(const AppArguments& arguments, int argc, char** argv) {
  QApplication app(argc, argv);
  // Every service's lines through its category, so QT_LOGGING_RULES can switch them.
  LogCategories::routeCoreLog();
  QApplication::setApplicationName(QStringLiteral("Oskavel"));
  QApplication::setOrganizationName(QStringLiteral("Oskavel"));
  // The installed desktop entry's name, so the desktop shows its icon for our windows.
  QGuiApplication::setDesktopFileName(QStringLiteral("ch.oskavel.Oskavel"));
  QApplication::setQuitOnLastWindowClosed(false);

  // A later launch hands over its addresses (or a request to show the menu) and
  // exits before it touches any service or file.
  SingleInstance instance;
  if (!instance.claim(arguments.request())) {
    return 0;
  }
  const bool demo = arguments.demo || AppArguments::demoFromEnvironment(std::getenv("VARNEL_DEMO"));
  return runApplication(instance, demo, arguments.login);
}

}  // namespace

int main(int argc, char** argv) {
  // Started again as the guard of its own XTest keys (see XTestGuard).
  if (argc == 3 && std::string_view(argv[1]) == XTestGuard::commandFlag) {
    return runXTestGuard(argv[2]);
  }
  // Before anything else: a SIGTERM during start-up still ends in the normal shutdown.
  SignalPipe::holdTerminationSignals();
  const AppArguments arguments = AppArguments::parse(commandLine(argc, argv));
  if (auto status = answerWithoutRunning(arguments)) {
    return *status;
  }
  // Qt would abort without a display: say so in one line instead.
  if (!GraphicalSession::available(GraphicalSession::processEnvironment, arguments.platform)) {
    std::fprintf(stderr, "%s\n", GraphicalSession::missingMessage);
    return 1;
  }
  const int result = runWithDisplay(arguments, argc, argv);
  // After an update, once every object is gone (the logs saved, the single-instance
  // socket closed): the new copy in this process's place.
  Relaunch::execIfRequested();
  return result;
}

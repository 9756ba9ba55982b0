#include "app/Services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <cstdlib>

#include "account/AccountConfig.h"
#include "account/OskavelAccount.h"
#include "account/views/FriendsSection.h"
#include "activity/Activity.h"
#include "activity/SessionLog.h"
#include "activity/SimulatorReceiver.h"
#include "activity/SyncServer.h"
#include "app/ActivityMenuWindow.h"
#include "app/AppAlerts.h"
#include "app/AppArguments.h"
#include "app/AppDelegate.h"
#include "app/ControllerAppChair.h"
#include "app/HubAppActivity.h"
#include "app/QtStatusItems.h"
#include "app/ServiceWiring.h"
#include "app/Termination.h"
#include "app/update/AppFolder.h"
#include "app/update/Relaunch.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateConfig.h"
#include "app/update/UpdateInstaller.h"
#include "app/update/UpdateLeftovers.h"
#include "app/update/UpdateProgressDialog.h"
#include "app/update/UpdateSchedule.h"
#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/protocol/StepEstimator.h"
#include "chair/wifi/MacNetwork.h"
#include "engine/desktop/MacSink.h"
#include "engine/desktop/ScrollTarget.h"
#include "platform/DataFile.h"
#include "platform/Defaults.h"
#include "platform/EventPoster.h"
#include "platform/GlobalHotKey.h"
#include "platform/InterfaceWatch.h"
#include "platform/Keychain.h"
#include "platform/KeychainQueue.h"
#include "platform/MotionPreference.h"
#include "platform/NetworkThread.h"
#include "platform/NotificationBus.h"
#include "platform/Paths.h"
#include "platform/SleepWatcher.h"
#include "platform/TrayHost.h"
#include "platform/UrlSchemeRegistry.h"
#include "platform/WebAuthSession.h"
#include "platform/WifiInfo.h"
#include "settings/Preferences.h"
#include "ui/AlertRunner.h"
#include "usage/NetworkFingerprint.h"
#include "usage/Usage.h"
#include "usage/UsageLogCounter.h"

namespace oskavel {

Services::Services(Options options)
    : defaults_(LinuxBackends::defaults()),
      dataDirectory_(KeyStore::defaultDirectory()),
      macInfo_(*defaults_),
      failedUpdate_(std::move(options.failedUpdate)) {
  // Only this instance saves into them from here on: narrow their modes and clear the
  // temporary files of saves that a crash or a power cut left behind.
  DataFile::tidyFolder(dataDirectory_);
  DataFile::tidyFolder(Paths::logDirectory());
  // No update runs yet: what an earlier one left beside the application folder goes.
  if (const auto folder = AppFolder::running()) {
    UpdateLeftovers::removeBeside(*folder);
  }
  // Put back after an update that did not start: this launch is no update's.
  if (failedUpdate_) {
    Preferences::relaunchAfterUpdate.remove(*defaults_);
  }

  // Key-server requests (the usage upload, the key fetch) run on the network thread;
  // it is stopped after the last heartbeat.
  network_ = std::make_unique<NetworkThread>();
  keyServer_ = std::make_unique<KeyServer>(*defaults_, macInfo_, *network_);
  makeUsage(options.atLogin);
  makeActivity();
  makeAccount();
  makeNetworkFacts();
  makeChair(options.demo, std::move(options.poster));
  makeSimulator();
  hotKeys_ = LinuxBackends::hotKeys();
  trayHost_ = LinuxBackends::trayHost();
  motion_ = LinuxBackends::motionPreference();
  makeUpdater(options.relaunchOptions);
  makeDelegate();
}

void Services::afterLaunch() {
  if (failedUpdate_) {
    AlertRunner::runInFront(UpdateInstaller::notStarted(*failedUpdate_));
    failedUpdate_.reset();
  }
}

Services::~Services() = default;

void Services::shutDown() {
  delegate_->applicationWillTerminate();
  network_->stop();
}

void Services::startAccount() {
  account_->start();
}

void Services::startActivity(const std::string& estimator) {
  activity_->start(estimator);
}

void Services::stopActivity() {
  activity_->stop();
}

void Services::startSimulator() {
  simulator_->start();
}

void Services::startUpdateChecks() {
  updateSchedule_->start();
}

void Services::handleAuthCallback(const QString& url) {
  account_->handleCallback(QUrl(url));
}

// The usage service exists before anything can count into it. A launch by the
// autostart entry ("--login") counts as one at login.
void Services::makeUsage(bool atLogin) {
  UsageEnvironment environment;
  environment.launchedAtLogin = atLogin;
  environment.notifier = LinuxBackends::notifier();
  auto fingerprint = std::make_shared<NetworkFingerprint>(LinuxBackends::networkState(),
                                                          dataDirectory_ / NetworkSalt::fileName);
  environment.networkFingerprint = [fingerprint] { return fingerprint->current(); };
  environment.keyServer = keyServer_.get();
  environment.macInfo = &macInfo_;
  environment.showNotificationHelp = [] { AlertRunner::runInFront(AppAlerts::notifications()); };
  usage_ = std::make_unique<Usage>(std::make_shared<UsageLog>(dataDirectory_ / "usage.json"),
                                   *defaults_, dataDirectory_, environment);
}

// Activity tracking: the session log, the phone server and the step scaling; every
// heartbeat of the usage service reaches it.
void Services::makeActivity() {
  Activity::ServerSetup setup;
  setup.defaults = defaults_.get();
  setup.steps = {StepEstimators::calibrationCadence};
  setup.directory = dataDirectory_;
  setup.advertiser = LinuxBackends::serviceAdvertiser();
  setup.installID = [this] { return macInfo_.installID(); };
  activity_ = Activity::withSyncServer(std::move(setup));
  activityLink_ = std::make_unique<HubAppActivity>(*activity_);
  ServiceWiring::heartbeat(*usage_, *activityLink_);
}

// The account client signs in through the browser and keeps its session in the
// user's secret store, which only the store's queue calls (a locked keyring may take
// any time to answer); it uploads the activity log's recent days.
void Services::makeAccount() {
  keychain_ = LinuxBackends::keychain();
  secrets_ = std::make_unique<KeychainQueue>(*keychain_);
  browser_ = LinuxBackends::browser();
  schemeRegistry_ = LinuxBackends::schemeRegistry();
  OskavelAccount::Options options;
  options.baseURL = AccountConfig::baseURL(defaults_.get());
  account_ = std::make_unique<OskavelAccount>(
      *secrets_, *browser_, [this](int count) { return activity_->log().days(count); }, options);
}

// Which network this computer is on, for the chair's Wi-Fi set-up (the passwords of
// the networks it was set up on are the secret store's, through its queue).
void Services::makeNetworkFacts() {
  interfaceWatch_ = LinuxBackends::interfaceWatch();
  wifi_ = LinuxBackends::wifiInfo(interfaceWatch_.get());
  macNetwork_ = std::make_unique<MacNetwork>(
      *wifi_, MacNetwork::transportsChoiceUntilChange(interfaceWatch_.get()));
}

// The engine's event poster (counting into the usage log), and the device controller
// with its key store on the engine, sharing the step scaling with activity tracking.
void Services::makeChair(bool demo, std::shared_ptr<EventPoster> poster) {
  if (poster) {
    poster_ = {std::move(poster), {}};
  } else {
    poster_ = LinuxBackends::eventPoster();
  }
  sink_ = std::make_shared<MacSink>(poster_.poster,
                                    std::make_shared<ScrollTarget>(LinuxBackends::accessibility()),
                                    std::make_shared<UsageLogCounter>(usage_->log()));
  OskavelControllerOptions options;
  options.keyServer = keyServer_.get();
  options.demo = demo;
  options.gameBridgePort = AppArguments::portFromEnvironment(
      std::getenv(AppArguments::gameBridgePortVariable), options.gameBridgePort);
  options.udpPort = AppArguments::portFromEnvironment(
      std::getenv(AppArguments::chairUdpPortVariable), options.udpPort);
  chair_ = std::make_shared<ControllerAppChair>(engine_, *defaults_, dataDirectory_, options);
  ServiceWiring::stepEstimation(*activityLink_, chair_);
}

// The simulator hook tells apart a running chair, and has the account upload at once.
void Services::makeSimulator() {
  SimulatorReceiver::Hooks hooks;
  hooks.chairIsRunning = [this] {
    return chair_->snapshot().status == MenuSnapshot::Status::running;
  };
  hooks.syncChanged = [this] {
    if (SyncServer* server = activity_->syncServer(); server && server->onChange) {
      server->onChange();
    }
  };
  hooks.refreshAccount = [this] { account_->refresh(true); };
  simulatorBus_ = LinuxBackends::notificationBus();
  simulator_ = std::make_unique<SimulatorReceiver>(*activity_, *simulatorBus_, *defaults_, hooks);
}

// Updates: the check on its schedule, and the install into this copy's application
// folder, which ends in a relaunch once everything has shut down (see main()).
void Services::makeUpdater(const QStringList& relaunchOptions) {
  UpdateInstallerEnvironment install;
  install.network = network_.get();
  install.publicKey = UpdateConfig::publicKey();
  install.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  install.showProgress = [] { return std::make_unique<UpdateProgressDialog>(); };
  install.relaunch = [this, relaunchOptions](Relaunch::Plan plan) {
    for (const QString& option : relaunchOptions) {
      plan.arguments.push_back(option.toLocal8Bit().toStdString());
    }
    Preferences::relaunchAfterUpdate.write(*defaults_, true);
    Relaunch::request(std::move(plan));
    Termination::request();
  };
  installer_ = std::make_unique<UpdateInstaller>(install);

  UpdateCheckEnvironment check;
  check.network = network_.get();
  check.manifestURL = UpdateConfig::manifestURL(defaults_.get());
  check.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  check.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  // A quick answer shows no window at all.
  check.showProgress = [] {
    return std::make_unique<UpdateProgressDialog>(std::chrono::milliseconds(700));
  };
  check.install = [this](const QUrl& url, const QString& version, const QString& signature) {
    installer_->install(url, version, signature);
  };
  check.canInstall = [this] { return installer_->canInstallHere(); };
  updates_ = std::make_unique<UpdateCheck>(check);

  sleepWatchers_ = LinuxBackends::sleepWatchers();
  std::vector<SleepWatcher*> watchers;
  for (const auto& watcher : sleepWatchers_) {
    watchers.push_back(watcher.get());
  }
  updateSchedule_ = std::make_unique<UpdateSchedule>([this] { updates_->check(false); }, watchers);
}

// The delegate on everything above; it follows the controller's changes, reminder
// clicks and the phones' changes.
void Services::makeDelegate() {
  delegate_ = std::make_unique<AppDelegate>(delegateEnvironment());
  ServiceWiring::delegate(*delegate_, *chair_, usage_.get(), activityLink_.get());
}

AppEnvironment Services::delegateEnvironment() {
  AppEnvironment environment;
  environment.defaults = defaults_.get();
  environment.chair = chair_;
  environment.sink = sink_;
  environment.usage = usage_.get();
  environment.services = this;
  environment.makeActivityWindow = [this] { return makeActivityWindow(); };
  environment.makeStatusItem = [this] { return makeStatusItem(); };
  environment.trayHost = trayHost_.get();
  environment.hotKeyBackend = hotKeys_.get();
  environment.accessibilityTrusted = [poster = poster_.poster] { return poster->canPost(); };
  environment.accessibilityProblem = poster_.problem;
  environment.uinputRule = UinputRule::locate(QCoreApplication::applicationDirPath().toStdString());
  environment.runAlert = [](const Alert& alert) { return AlertRunner::runInFront(alert); };
  environment.motion = motion_.get();
  // Whatever is open: an alert or a dialog never keeps the application from ending.
  environment.quit = [] { Termination::request(); };
  environment.savedLogs = {&activity_->log().saveHealth(), &usage_->log()->saveHealth()};
  environment.updates = updates_.get();
  environment.secrets = secrets_.get();
  environment.macNetwork = macNetwork_.get();
  environment.chooseKeyFile = []() -> std::optional<QString> {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose the Key File"));
    if (path.isEmpty()) {
      return std::nullopt;
    }
    return path;
  };
  // The key server in use (the preference's, else the build's), read when asked.
  environment.keyServerHost = [this] {
    return QUrl(QString::fromStdString(keyServer_->baseURL())).host().toStdString();
  };
  return environment;
}

// The tray icon, or a small window while the desktop has no tray. The tray host
// decides: Qt's own check would keep its first answer for the whole run.
std::unique_ptr<StatusItem> Services::makeStatusItem() {
  if (trayHost_->available()) {
    return std::make_unique<TrayStatusItem>();
  }
  return std::make_unique<WindowStatusItem>(Preferences::showInDock.read(*defaults_));
}

// The Activity window over the activity hub, its phone server, the usage history and
// the chair's controller; the delegate makes it on the menu's first "Activity…".
std::unique_ptr<MenuWindow> Services::makeActivityWindow() {
  ActivityModel::Sources sources;
  sources.activity = activity_.get();
  sources.phones = activity_->syncServer();
  sources.usage = usage_->log().get();
  ActivityWindow::Options options;
  options.refreshAccount = [this] { account_->refresh(false); };
  options.friends = [this](std::function<void()> contentChanged) -> QWidget* {
    FriendsSection::Options friends;
    friends.links = schemeRegistry_.get();
    auto* section = new FriendsSection(*account_, friends);
    QObject::connect(section, &FriendsSection::contentChanged, section, std::move(contentChanged));
    return section;
  };
  return std::make_unique<ActivityMenuWindow>(sources, &chair_->controller(), std::move(options));
}

}  // namespace oskavel

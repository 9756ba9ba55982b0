#pragma once

#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppServices.h"
#include "app/LinuxBackends.h"
#include "app/update/Relaunch.h"
#include "chair/keyserver/MacInfo.h"
#include "engine/core/Engine.h"

namespace oskavel {

class Activity;
class AppDelegate;
class ControllerAppChair;
class Defaults;
class EventPoster;
class HubAppActivity;
class InterfaceWatch;
class KeyServer;
class Keychain;
class MacNetwork;
class MacSink;
class MenuWindow;
class NetworkThread;
class OskavelAccount;
class KeychainQueue;
class SimulatorReceiver;
class StatusItem;
class UpdateCheck;
class UpdateInstaller;
class UpdateSchedule;
class Usage;
struct AppEnvironment;

// The composition root: every service of the application built once on this
// desktop's backends, wired to the others and to the delegate, and started when the
// delegate reaches its place in the start-up. main() makes one before the event loop
// and lets it go after shutDown().
class Services final : public AppServices {
 public:
  struct Options {
    bool demo = false;     // the built-in demo instead of a chair
    bool atLogin = false;  // started by the autostart entry ("--login")
    // The event poster; none: this desktop's (uinput, else XTest, else none).
    std::shared_ptr<EventPoster> poster;
    // The command line an updated copy is started with (AppArguments::options).
    QStringList relaunchOptions;
    // Why this copy was put back and started again instead of an update's.
    std::optional<Relaunch::Failure> failedUpdate;
  };

  explicit Services(Options options);
  ~Services() override;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  AppDelegate& delegate() { return *delegate_; }
  // Once the event loop runs: what start-up has to tell (an update that did not start).
  void afterLaunch();
  // After the event loop: the delegate's shutdown, then the network thread stops.
  void shutDown();

  // AppServices.
  void startAccount() override;
  void startActivity(const std::string& estimator) override;
  void stopActivity() override;
  void startSimulator() override;
  void startUpdateChecks() override;
  void handleAuthCallback(const QString& url) override;

 private:
  void makeUsage(bool atLogin);
  void makeActivity();
  void makeAccount();
  void makeNetworkFacts();
  void makeChair(bool demo, std::shared_ptr<EventPoster> poster);
  void makeSimulator();
  void makeUpdater(const QStringList& relaunchOptions);
  void makeDelegate();
  AppEnvironment delegateEnvironment();
  std::unique_ptr<StatusItem> makeStatusItem();
  std::unique_ptr<MenuWindow> makeActivityWindow();

  // In the order they are built; each refers only to those above it, so they go in
  // the reverse order.
  std::unique_ptr<Defaults> defaults_;
  std::filesystem::path dataDirectory_;
  MacInfo macInfo_;
  std::unique_ptr<NetworkThread> network_;
  std::unique_ptr<KeyServer> keyServer_;
  std::unique_ptr<Usage> usage_;
  std::unique_ptr<Activity> activity_;
  std::unique_ptr<HubAppActivity> activityLink_;
  std::unique_ptr<Keychain> keychain_;
  std::unique_ptr<KeychainQueue> secrets_;
  std::unique_ptr<WebAuthSession> browser_;
  std::unique_ptr<UrlSchemeRegistry> schemeRegistry_;
  std::unique_ptr<OskavelAccount> account_;
  std::unique_ptr<InterfaceWatch> interfaceWatch_;  // outlives the two that ask it
  std::unique_ptr<WifiInfo> wifi_;
  std::unique_ptr<MacNetwork> macNetwork_;
  LinuxBackends::Poster poster_;
  std::shared_ptr<MacSink> sink_;
  Engine engine_{Settings{}};
  std::shared_ptr<ControllerAppChair> chair_;
  std::unique_ptr<NotificationBus> simulatorBus_;
  std::unique_ptr<SimulatorReceiver> simulator_;
  std::unique_ptr<GlobalHotKey> hotKeys_;
  std::unique_ptr<TrayHost> trayHost_;
  std::unique_ptr<MotionPreference> motion_;
  std::unique_ptr<UpdateInstaller> installer_;
  std::unique_ptr<UpdateCheck> updates_;
  std::vector<std::unique_ptr<SleepWatcher>> sleepWatchers_;
  std::unique_ptr<UpdateSchedule> updateSchedule_;
  std::unique_ptr<AppDelegate> delegate_;
  std::optional<Relaunch::Failure> failedUpdate_;
};

}  // namespace oskavel

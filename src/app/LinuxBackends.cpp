#include "app/LinuxBackends.h"

#include "app/AppIdentity.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdlib>
#include <string_view>

#include "platform/NoEventPoster.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AvahiServiceAdvertiser.h"
#include "platform/linux/DBusNotificationBus.h"
#include "platform/linux/DesktopTrayHost.h"
#include "platform/linux/DesktopWebAuthSession.h"
#include "platform/linux/EventPosters.h"
#include "platform/linux/FreedesktopNotifier.h"
#include "platform/linux/NetlinkInterfaceWatch.h"
#include "platform/linux/NetworkManagerWifiInfo.h"
#include "platform/linux/PortalMotionPreference.h"
#include "platform/linux/ProcNetworkState.h"
#include "platform/linux/QSettingsDefaults.h"
#include "platform/linux/QtKeychainBackend.h"
#include "platform/linux/SystemSleepWatcher.h"
#include "platform/linux/X11GlobalHotKey.h"
#include "platform/linux/XTestGuard.h"
#include "platform/linux/XdgSchemeRegistry.h"

namespace oskavel {

std::unique_ptr<Defaults> LinuxBackends::defaults() {
  return std::make_unique<QSettingsDefaults>();
}

std::shared_ptr<Notifier> LinuxBackends::notifier() {
  return std::make_shared<FreedesktopNotifier>();
}

std::shared_ptr<NetworkState> LinuxBackends::networkState() {
  return std::make_shared<ProcNetworkState>();
}

LinuxBackends::Poster LinuxBackends::eventPoster() {
  const char* forced = std::getenv("OSKAVEL_EVENT_POSTER");
  // The null test comes first, since a string_view must not be built from a null pointer. Only the
  // exact text "none" matches: an unset or empty variable, or "None", goes on to the normal
  // choice.
  if (forced && std::string_view(forced) == "none") {
    return {std::make_shared<NoEventPoster>(),
            "Posting input is switched off (OSKAVEL_EVENT_POSTER=none)."};
  }
  EventPosterChoice chosen = chooseEventPoster(XTestGuard::application());
  // A filled `problem` does not mean that `poster` is missing: XTest may have been taken in place
  // of uinput.
  return {std::move(chosen.poster), std::move(chosen.problem)};
}

std::shared_ptr<Accessibility> LinuxBackends::accessibility() {
  return std::make_shared<AtspiAccessibility>();
}

std::shared_ptr<ServiceAdvertiser> LinuxBackends::serviceAdvertiser() {
  return std::make_shared<AvahiServiceAdvertiser>();
}

std::unique_ptr<NotificationBus> LinuxBackends::notificationBus() {
  // sessionBus() gives the process's one shared connection, the same that trayHost() passes on.
  return std::make_unique<DBusNotificationBus>(QDBusConnection::sessionBus());
}

std::unique_ptr<Keychain> LinuxBackends::keychain() {
  return std::make_unique<QtKeychainBackend>();
}

std::unique_ptr<WebAuthSession> LinuxBackends::browser() {
  return std::make_unique<DesktopWebAuthSession>();
}

std::unique_ptr<UrlSchemeRegistry> LinuxBackends::schemeRegistry() {
  // The desktop entry that packaging/ installs, under the application's id.
  return std::make_unique<XdgSchemeRegistry>(std::string(AppIdentity::desktopFileName) +
                                             ".desktop");
}

std::unique_ptr<InterfaceWatch> LinuxBackends::interfaceWatch() {
  return std::make_unique<NetlinkInterfaceWatch>();
}

std::unique_ptr<WifiInfo> LinuxBackends::wifiInfo(const InterfaceWatch* kernelWatch) {
  return std::make_unique<NetworkManagerWifiInfo>(kernelWatch);
}

std::unique_ptr<GlobalHotKey> LinuxBackends::hotKeys() {
  // Keys can be grabbed only on an X11 session.
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    // Callers must be ready for null. Before the application object exists the platform name is
    // empty, so a call made too early ends here even on X11.
    return nullptr;
  }
  return X11GlobalHotKey::open();
}

std::unique_ptr<TrayHost> LinuxBackends::trayHost() {
  const bool x11 = QGuiApplication::platformName() == QStringLiteral("xcb");
  return std::make_unique<DesktopTrayHost>(
      QDBusConnection::sessionBus(),
      x11 ? std::optional<std::string>(std::string()) : std::nullopt);
}

std::unique_ptr<MotionPreference> LinuxBackends::motionPreference() {
  return std::make_unique<PortalMotionPreference>();
}

std::vector<std::unique_ptr<SleepWatcher>> LinuxBackends::sleepWatchers() {
  std::vector<std::unique_ptr<SleepWatcher>> watchers;
  watchers.push_back(std::make_unique<SystemSleepWatcher>());
  return watchers;
}

}  // namespace oskavel

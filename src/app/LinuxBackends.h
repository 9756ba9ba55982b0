#pragma once

#include <memory>
#include <string>
#include <vector>

namespace oskavel {

class Accessibility;
class Defaults;
class EventPoster;
class GlobalHotKey;
class InterfaceWatch;
class Keychain;
class MotionPreference;
class NetworkState;
class NotificationBus;
class Notifier;
class ServiceAdvertiser;
class TrayHost;
class SleepWatcher;
class UrlSchemeRegistry;
class WebAuthSession;
class WifiInfo;

// The Linux implementations of the platform interfaces, chosen for this desktop at
// start-up. Nothing above the platform layer but this names them; everything else
// takes the interfaces.
struct LinuxBackends {
  // The preferences: an INI file under $XDG_CONFIG_HOME/Oskavel.
  static std::unique_ptr<Defaults> defaults();
  // Desktop notifications over the session bus.
  static std::shared_ptr<Notifier> notifier();
  // Routes and resolvers from /proc and resolv.conf.
  static std::shared_ptr<NetworkState> networkState();

  // uinput, else XTest on X11 (guarded by a process of its own, which releases what
  // is held if Oskavel dies), else none (`problem` says why uinput was not used).
  // "OSKAVEL_EVENT_POSTER=none" posts nothing at all (tests, measurements).
  struct Poster {
    std::shared_ptr<EventPoster> poster;
    std::string problem;
  };
  static Poster eventPoster();
  // The scroll probe's view of other applications, through AT-SPI.
  static std::shared_ptr<Accessibility> accessibility();

  // The phone server's announcement, through Avahi.
  static std::shared_ptr<ServiceAdvertiser> serviceAdvertiser();
  // The simulator hook's notifications, as signals on the session bus.
  static std::unique_ptr<NotificationBus> notificationBus();
  // The user's secret store, through QtKeychain.
  static std::unique_ptr<Keychain> keychain();
  // The browser that shows the account's sign-in page.
  static std::unique_ptr<WebAuthSession> browser();
  // Whether the desktop sends oskavel:// links (the browser's sign-in redirect) to the
  // installed desktop entry.
  static std::unique_ptr<UrlSchemeRegistry> schemeRegistry();
  // The kernel's word on interface changes, over rtnetlink, on the calling thread.
  static std::unique_ptr<InterfaceWatch> interfaceWatch();
  // Wi-Fi facts from NetworkManager (what the kernel tells kept until `kernelWatch`
  // sees a change).
  static std::unique_ptr<WifiInfo> wifiInfo(const InterfaceWatch* kernelWatch);
  // Hot keys grabbed on X11; none on any other session.
  static std::unique_ptr<GlobalHotKey> hotKeys();
  // The system tray's presence: StatusNotifierItem on the session bus, and the XEmbed
  // tray where Qt draws through X11.
  static std::unique_ptr<TrayHost> trayHost();
  // Reduce motion from the desktop's settings portal.
  static std::unique_ptr<MotionPreference> motionPreference();
  // Wakes from sleep: logind's signal on the system bus, or the suspend clock where
  // logind does not run (main thread).
  static std::vector<std::unique_ptr<SleepWatcher>> sleepWatchers();
};

}  // namespace oskavel

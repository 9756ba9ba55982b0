#include "platform/linux/NetworkManagerWifiInfo.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <system_error>

namespace oskavel {
namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint32_t deviceTypeWifi = 2;  // NM_DEVICE_TYPE_WIFI

// An interface name as the kernel allows it, so it can never leave /sys/class/net.
bool isInterfaceName(const std::string& name) {
  return !name.empty() && name.size() < 16 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<std::string> utf8Text(const QByteArray& bytes) {
  if (bytes.isEmpty()) {
    return std::nullopt;
  }
  QByteArray again = QString::fromUtf8(bytes).toUtf8();
  if (again != bytes) {
    return std::nullopt;  // an SSID is any 32 bytes; only text can be shown and sent on
  }
  return bytes.toStdString();
}

}  // namespace

NetworkManagerWifiInfo::NetworkManagerWifiInfo(const InterfaceWatch* kernelWatch)
    : NetworkManagerWifiInfo(QDBusConnection::systemBus(), "/sys/class/net", defaultCallTimeoutMs,
                             defaultRefreshAfter, kernelWatch) {}

NetworkManagerWifiInfo::NetworkManagerWifiInfo(QDBusConnection bus,
                                               std::filesystem::path sysClassNet, int callTimeoutMs,
                                               std::chrono::milliseconds refreshAfter,
                                               const InterfaceWatch* kernelWatch)
    : bus_(std::move(bus)),
      sysClassNet_(std::move(sysClassNet)),
      callTimeoutMs_(callTimeoutMs),
      refreshAfter_(refreshAfter),
      kernelWatch_(kernelWatch) {}

std::optional<WifiInfo::Wireless> NetworkManagerWifiInfo::wireless(const std::string& interface) {
  if (!isInterfaceName(interface)) {
    return std::nullopt;
  }
  Known& entry = known_[interface];
  const auto now = std::chrono::steady_clock::now();
  if (!entry.asking && bus_.isConnected() &&
      (!entry.answeredAt || now - *entry.answeredAt >= refreshAfter_)) {
    ask(interface);
  }
  return known(interface);
}

bool NetworkManagerWifiInfo::asking(const std::string& interface) const {
  auto it = known_.find(interface);
  return it != known_.end() && it->second.asking;
}

std::optional<WifiInfo::Wireless> NetworkManagerWifiInfo::known(
    const std::string& interface) const {
  auto it = known_.find(interface);
  if (it != known_.end() && it->second.answer) {
    return *it->second.answer;
  }
  return askKernel(interface);
}

std::optional<WifiInfo::Wireless> NetworkManagerWifiInfo::askKernel(
    const std::string& interface) const {
  const bool watching = kernelWatch_ != nullptr && kernelWatch_->watching();
  const std::optional<uint64_t> now =
      watching ? std::optional<uint64_t>(kernelWatch_->changes()) : std::nullopt;
  if (!now || kernelReadAt_ != now) {
    kernelWifi_.clear();  // an interface came, went or was renamed, or nothing tells
    kernelReadAt_ = now;
  }
  auto [entry, unread] = kernelWifi_.try_emplace(interface, false);
  if (unread) {
    std::error_code error;
    auto folder = sysClassNet_ / interface;
    entry->second = std::filesystem::exists(folder / "wireless", error) ||
                    std::filesystem::exists(folder / "phy80211", error);
  }
  if (entry->second) {
    return Wireless{};
  }
  return std::nullopt;
}

// The ask: the device of the interface, its type, and for a Wi-Fi device the SSID of
// its active access point, each call made when the one before has answered.
void NetworkManagerWifiInfo::ask(const std::string& interface) {
  known_[interface].asking = true;
  QDBusMessage byName = QDBusMessage::createMethodCall(service, managerPath, service,
                                                       QStringLiteral("GetDeviceByIpIface"));
  byName << QString::fromStdString(interface);
  call(byName, [this, interface](std::optional<QVariant> device) {
    if (!device || !device->canConvert<QDBusObjectPath>()) {
      answered(interface, std::nullopt);
      return;
    }
    askType(interface, device->value<QDBusObjectPath>().path());
  });
}

void NetworkManagerWifiInfo::askType(const std::string& interface, const QString& devicePath) {
  property(devicePath, QStringLiteral("org.freedesktop.NetworkManager.Device"),
           QStringLiteral("DeviceType"),
           [this, interface, devicePath](std::optional<QVariant> type) {
             if (!type || !type->canConvert<uint>()) {
               answered(interface, std::nullopt);
             } else if (type->toUInt() != deviceTypeWifi) {
               answered(interface, std::make_optional<std::optional<Wireless>>());  // not Wi-Fi
             } else {
               askNetwork(interface, devicePath);
             }
           });
}

// A Wi-Fi device: from here on a failure only loses the network's name.
void NetworkManagerWifiInfo::askNetwork(const std::string& interface, const QString& devicePath) {
  property(devicePath, QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
           QStringLiteral("ActiveAccessPoint"),
           [this, interface](std::optional<QVariant> accessPoint) {
             const QString path = accessPoint && accessPoint->canConvert<QDBusObjectPath>()
                                      ? accessPoint->value<QDBusObjectPath>().path()
                                      : QStringLiteral("/");  // "/" while not associated
             if (path == QStringLiteral("/")) {
               answered(interface, Wireless{});
               return;
             }
             property(path, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                      QStringLiteral("Ssid"), [this, interface](std::optional<QVariant> ssid) {
                        Wireless found;
                        if (ssid && ssid->typeId() == QMetaType::QByteArray) {
                          found.networkName = utf8Text(ssid->toByteArray());
                        }
                        answered(interface, found);
                      });
           });
}

void NetworkManagerWifiInfo::answered(const std::string& interface, Answer answer) {
  const std::optional<Wireless> before = known(interface);
  Known& entry = known_[interface];
  entry.asking = false;
  entry.answeredAt = std::chrono::steady_clock::now();
  entry.answer = std::move(answer);
  if (known(interface) != before && onChange) {
    onChange();
  }
}

void NetworkManagerWifiInfo::call(const QDBusMessage& message, Reply reply) {
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, callTimeoutMs_), &calls_);
  QObject::connect(
      watcher, &QDBusPendingCallWatcher::finished, &calls_, [watcher, reply = std::move(reply)] {
        watcher->deleteLater();
        const QDBusMessage answer = watcher->reply();
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
          reply(std::nullopt);
          return;
        }
        reply(answer.arguments().constFirst());
      });
}

void NetworkManagerWifiInfo::property(const QString& path, const QString& owner,
                                      const QString& name, Reply reply) {
  QDBusMessage get =
      QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
  get << owner << name;
  call(get, [reply = std::move(reply)](std::optional<QVariant> value) {
    if (!value || !value->canConvert<QDBusVariant>()) {
      reply(std::nullopt);
      return;
    }
    reply(value->value<QDBusVariant>().variant());
  });
}

}  // namespace oskavel

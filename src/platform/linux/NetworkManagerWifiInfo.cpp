#include "platform/linux/NetworkManagerWifiInfo.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>
#include <QVariant>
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

NetworkManagerWifiInfo::NetworkManagerWifiInfo()
    : NetworkManagerWifiInfo(QDBusConnection::systemBus(), "/sys/class/net") {}

NetworkManagerWifiInfo::NetworkManagerWifiInfo(QDBusConnection bus,
                                               std::filesystem::path sysClassNet, int callTimeoutMs)
    : bus_(std::move(bus)), sysClassNet_(std::move(sysClassNet)), callTimeoutMs_(callTimeoutMs) {}

std::optional<WifiInfo::Wireless> NetworkManagerWifiInfo::wireless(const std::string& interface) {
  if (!isInterfaceName(interface)) {
    return std::nullopt;
  }
  if (auto answer = askNetworkManager(interface)) {
    return *answer;
  }
  return askKernel(interface);
}

std::optional<std::optional<WifiInfo::Wireless>> NetworkManagerWifiInfo::askNetworkManager(
    const std::string& interface) {
  if (!bus_.isConnected()) {
    return std::nullopt;
  }
  auto call = [&](QDBusMessage message) -> std::optional<QVariant> {
    QDBusMessage reply = bus_.call(message, QDBus::Block, callTimeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      return std::nullopt;
    }
    return reply.arguments().constFirst();
  };
  auto property = [&](const QString& path, const QString& owner,
                      const QString& name) -> std::optional<QVariant> {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get << owner << name;
    auto value = call(get);
    if (!value || !value->canConvert<QDBusVariant>()) {
      return std::nullopt;
    }
    return value->value<QDBusVariant>().variant();
  };

  QDBusMessage byName = QDBusMessage::createMethodCall(service, managerPath, service,
                                                       QStringLiteral("GetDeviceByIpIface"));
  byName << QString::fromStdString(interface);
  auto device = call(byName);
  if (!device || !device->canConvert<QDBusObjectPath>()) {
    return std::nullopt;
  }
  QString devicePath = device->value<QDBusObjectPath>().path();

  auto type = property(devicePath, QStringLiteral("org.freedesktop.NetworkManager.Device"),
                       QStringLiteral("DeviceType"));
  if (!type || !type->canConvert<uint>()) {
    return std::nullopt;
  }
  if (type->toUInt() != deviceTypeWifi) {
    return std::make_optional<std::optional<Wireless>>(std::nullopt);  // known: not Wi-Fi
  }

  // A Wi-Fi device: from here on a failure only loses the network's name.
  Wireless found;
  auto accessPoint =
      property(devicePath, QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
               QStringLiteral("ActiveAccessPoint"));
  if (accessPoint && accessPoint->canConvert<QDBusObjectPath>()) {
    QString apPath = accessPoint->value<QDBusObjectPath>().path();
    if (apPath != QStringLiteral("/")) {  // "/" while not associated
      auto ssid = property(apPath, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                           QStringLiteral("Ssid"));
      if (ssid && ssid->typeId() == QMetaType::QByteArray) {
        found.networkName = utf8Text(ssid->toByteArray());
      }
    }
  }
  return std::make_optional<std::optional<Wireless>>(found);
}

std::optional<WifiInfo::Wireless> NetworkManagerWifiInfo::askKernel(
    const std::string& interface) const {
  std::error_code error;
  auto folder = sysClassNet_ / interface;
  if (std::filesystem::exists(folder / "wireless", error) ||
      std::filesystem::exists(folder / "phy80211", error)) {
    return Wireless{};
  }
  return std::nullopt;
}

}  // namespace oskavel

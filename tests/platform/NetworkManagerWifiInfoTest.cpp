#include "platform/linux/NetworkManagerWifiInfo.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>

#include "support/common/Installed.h"
#include "support/common/TempDir.h"
#include "support/dbus/FakeDBusService.h"
#include "support/dbus/PrivateBus.h"

namespace oskavel {
namespace {

using Wireless = WifiInfo::Wireless;

// NetworkManager's answers for the few calls the backend makes, served on a private
// bus from a thread of its own (the test's thread blocks in its calls meanwhile).
class FakeNetworkManager : public FakeDBusService {
 public:
  explicit FakeNetworkManager(const std::string& address)
      : FakeDBusService(address, QStringLiteral("fake-network-manager"),
                        QStringLiteral("org.freedesktop.NetworkManager"),
                        QStringLiteral("/org/freedesktop/NetworkManager"),
                        QDBusConnection::SubPath) {}

  struct Device {
    uint32_t type = 2;
    std::optional<QByteArray> ssid;  // none: not associated
  };
  std::map<QString, Device> devices;  // by interface name
  std::atomic<bool> silent{false};    // a hung NetworkManager: never answers

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (silent) {
      return true;
    }
    const QString path = message.path();
    const QString devicePrefix = QStringLiteral("/org/freedesktop/NetworkManager/Devices/");
    const QString apPrefix = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/");
    if (message.member() == QStringLiteral("GetDeviceByIpIface")) {
      auto it = devices.find(message.arguments().value(0).toString());
      if (it == devices.end()) {
        connection.send(
            message.createErrorReply(QStringLiteral("org.freedesktop.NetworkManager.UnknownDevice"),
                                     QStringLiteral("No device found for the requested iface.")));
      } else {
        connection.send(
            message.createReply(QVariant::fromValue(QDBusObjectPath(devicePrefix + it->first))));
      }
      return true;
    }
    if (message.member() != QStringLiteral("Get")) {
      return false;
    }
    const QString property = message.arguments().value(1).toString();
    QVariant value;
    if (path.startsWith(devicePrefix)) {
      auto it = devices.find(path.mid(devicePrefix.size()));
      if (it == devices.end()) {
        return false;
      }
      if (property == QStringLiteral("DeviceType")) {
        value = QVariant::fromValue(static_cast<uint>(it->second.type));
      } else if (property == QStringLiteral("ActiveAccessPoint")) {
        value = QVariant::fromValue(
            QDBusObjectPath(it->second.ssid ? apPrefix + it->first : QStringLiteral("/")));
      }
    } else if (path.startsWith(apPrefix) && property == QStringLiteral("Ssid")) {
      auto it = devices.find(path.mid(apPrefix.size()));
      if (it == devices.end() || !it->second.ssid) {
        return false;
      }
      value = QVariant::fromValue(*it->second.ssid);
    }
    if (!value.isValid()) {
      return false;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    return true;
  }
};

class NetworkManagerWifiInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
    std::filesystem::create_directories(sys.path() / "wlan0" / "wireless");
    std::filesystem::create_directories(sys.path() / "wlp2s0" / "phy80211");
    std::filesystem::create_directories(sys.path() / "eth0");
  }
  void TearDown() override {
    if (serving) {
      QMetaObject::invokeMethod(
          &manager, [this] { manager.stop(); }, Qt::BlockingQueuedConnection);
      thread.quit();
      thread.wait();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("network-manager-client"));
  }

  void serve() {
    manager.moveToThread(&thread);
    thread.start();
    // Registered from the serving thread, where the bus keeps its helper objects.
    bool registered = false;
    QMetaObject::invokeMethod(
        &manager, [&] { registered = manager.serve(); }, Qt::BlockingQueuedConnection);
    serving = true;
    ASSERT_TRUE(registered);
  }

  NetworkManagerWifiInfo wifiInfo(int timeoutMs = 20000) {
    return NetworkManagerWifiInfo(
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                      QStringLiteral("network-manager-client")),
        sys.path(), timeoutMs);
  }

  PrivateBus bus;
  TempDir sys;  // a stand-in for /sys/class/net
  FakeNetworkManager manager{bus.address()};
  QThread thread;
  bool serving = false;
};

TEST_F(NetworkManagerWifiInfoTest, NetworkManagerTellsWifiDevicesAndTheirNetworkName) {
  manager.devices[QStringLiteral("wlan0")] = {2, QByteArray("Home Café")};
  manager.devices[QStringLiteral("wlan1")] = {2, std::nullopt};
  manager.devices[QStringLiteral("wlan2")] = {2, QByteArray("\xff\xfe\x01", 3)};
  manager.devices[QStringLiteral("wlan3")] = {2, QByteArray()};
  manager.devices[QStringLiteral("eth0")] = {1, std::nullopt};
  // NetworkManager outranks the kernel's folders: this one says "wireless" but is not.
  manager.devices[QStringLiteral("wlp2s0")] = {1, std::nullopt};
  serve();
  auto info = wifiInfo();
  const struct {
    const char* interface;
    std::optional<Wireless> expected;
  } cases[] = {
      {"wlan0", Wireless{"Home Café"}},
      {"wlan1", Wireless{std::nullopt}},  // not associated
      {"wlan2", Wireless{std::nullopt}},  // an SSID that is not text
      {"wlan3", Wireless{std::nullopt}},  // a hidden network's empty SSID
      {"eth0", std::nullopt},
      {"wlp2s0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(info.wireless(c.interface), c.expected) << c.interface;
  }
}

TEST_F(NetworkManagerWifiInfoTest, KernelFoldersAnswerWhenNetworkManagerCannot) {
  manager.devices[QStringLiteral("wlan0")] = {2, QByteArray("Home")};
  serve();
  auto info = wifiInfo();
  // Devices NetworkManager does not know fall back to /sys/class/net.
  EXPECT_EQ(info.wireless("wlp2s0"), Wireless{std::nullopt});
  EXPECT_EQ(info.wireless("eth0"), std::nullopt);
  EXPECT_EQ(info.wireless("missing0"), std::nullopt);
  // A hung NetworkManager costs one short time-out, then the kernel answers.
  manager.silent = true;
  auto impatient = wifiInfo(200);
  EXPECT_EQ(impatient.wireless("wlan0"), Wireless{std::nullopt});
}

TEST_F(NetworkManagerWifiInfoTest, WithoutNetworkManagerOnTheBusTheKernelAnswers) {
  auto info = wifiInfo();
  EXPECT_EQ(info.wireless("wlan0"), Wireless{std::nullopt});
  EXPECT_EQ(info.wireless("wlp2s0"), Wireless{std::nullopt});
  EXPECT_EQ(info.wireless("eth0"), std::nullopt);
  NetworkManagerWifiInfo unconnected(QDBusConnection(QStringLiteral("never-connected")),
                                     sys.path());
  EXPECT_EQ(unconnected.wireless("wlan0"), Wireless{std::nullopt});
}

TEST_F(NetworkManagerWifiInfoTest, NamesThatCouldLeaveTheInterfaceFolderAreNotWifi) {
  // A "wireless" folder right under the stand-in's parent, reachable only by "..".
  std::filesystem::create_directories(sys.path() / "wireless");
  std::filesystem::create_directories(sys.path() / "wlan0" / "x" / "wireless");
  auto info = wifiInfo();
  for (const char* hostile : {"", ".", "..", "wlan0/x", "a-very-long-interface-name"}) {
    EXPECT_EQ(info.wireless(hostile), std::nullopt) << hostile;
  }
}

}  // namespace
}  // namespace oskavel

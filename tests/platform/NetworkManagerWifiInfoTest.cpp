/*
 * Checks how Wi-Fi state is read from two sources: NetworkManager over D-Bus and, when that gives
 * no answer, the folders of a temporary directory laid out like the kernel's. FakeNetworkManager
 * answers on a private bus from its own thread, so the test thread can go on reading while calls
 * are held. A read returns at once with what is known and may start an ask; `answered` reads,
 * waits for that ask to end and reads again. Devices are filled in before serve(), because the
 * serving thread reads the map without a lock.
 */
#include "platform/linux/NetworkManagerWifiInfo.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "support/common/Installed.h"
#include "support/common/TempDir.h"
#include "support/dbus/FakeDBusService.h"
#include "support/dbus/PrivateBus.h"
#include "support/platform/ManualInterfaceWatch.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using Wireless = WifiInfo::Wireless;

// NetworkManager's answers for the few calls the backend makes, served on a private
// bus from a thread of its own. A silent one holds every call unanswered until
// `answerHeld`, as a busy or hung NetworkManager does.
class FakeNetworkManager : public FakeDBusService {
 public:
  // SubPath lets this one object also receive the calls made to the device and access point paths
  // below its own.
  explicit FakeNetworkManager(const std::string& address)
      : FakeDBusService(address, QStringLiteral("fake-network-manager"),
                        QStringLiteral("org.freedesktop.NetworkManager"),
                        QStringLiteral("/org/freedesktop/NetworkManager"),
                        QDBusConnection::SubPath) {}

  // Type 2 is NetworkManager's number for a Wi-Fi device; the devices here that must not count as
  // Wi-Fi have 1.
  struct Device {
    uint32_t type = 2;
    std::optional<QByteArray> ssid;  // none: not associated
  };
  std::map<QString, Device> devices;  // by interface name
  // Atomic, like the counter below, because the test thread and the serving thread both use it.
  std::atomic<bool> silent{false};
  std::atomic<int> heldCalls{0};

  // Ends the silence: the calls held so far are answered, and every later one.
  void answerHeld() {
    // Runs on the serving thread, the one that fills `held_`, so the vector needs no lock. The
    // blocking call returns once the held calls are answered; made from the serving thread itself,
    // it would deadlock.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared on the thread that also handles messages, so no call can be held between this
          // line and the end of the loop.
          silent = false;
          for (const QDBusMessage& message : std::exchange(held_, {})) {
            answer(message, connection());
          }
        },
        Qt::BlockingQueuedConnection);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (silent) {
      // The message is kept whole, since the reply made later has to refer to the call it answers.
      // Returning true claims the call although nothing has been sent yet.
      held_.push_back(message);
      ++heldCalls;
      return true;
    }
    return answer(message, connection);
  }

 private:
  // Answers the chain of calls that leads from an interface to its network name. For "wlan0" with
  // the SSID "Home", GetDeviceByIpIface gives .../Devices/wlan0, ActiveAccessPoint there gives
  // .../AccessPoint/wlan0, and Ssid there gives the bytes of "Home". The paths end in the
  // interface name, so the map can be searched again from the path alone. False means the call was
  // not handled and no reply was sent.
  bool answer(const QDBusMessage& message, const QDBusConnection& connection) {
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
    // The standard property call Get takes an interface name first and the property second, hence
    // index 1.
    const QString property = message.arguments().value(1).toString();
    QVariant value;
    if (path.startsWith(devicePrefix)) {
      auto it = devices.find(path.mid(devicePrefix.size()));
      if (it == devices.end()) {
        return false;
      }
      if (property == QStringLiteral("DeviceType")) {
        // The cast fixes the type inside the variant, which D-Bus carries along as an unsigned
        // 32-bit integer.
        value = QVariant::fromValue(static_cast<uint>(it->second.type));
      } else if (property == QStringLiteral("ActiveAccessPoint")) {
        // An object path cannot be empty, so "/" stands for no access point.
        value = QVariant::fromValue(
            QDBusObjectPath(it->second.ssid ? apPrefix + it->first : QStringLiteral("/")));
      }
    } else if (path.startsWith(apPrefix) && property == QStringLiteral("Ssid")) {
      auto it = devices.find(path.mid(apPrefix.size()));
      if (it == devices.end() || !it->second.ssid) {
        return false;
      }
      // Sent as raw bytes, so an SSID that is not valid text reaches the reader unchanged.
      value = QVariant::fromValue(*it->second.ssid);
    }
    // Still invalid when the path or the property matched none of the branches above.
    if (!value.isValid()) {
      return false;
    }
    // Get returns a variant, so the value is wrapped in QDBusVariant; without that the reply would
    // carry the bare type.
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
    return true;
  }

  std::vector<QDBusMessage> held_;  // on the serving thread
};

class NetworkManagerWifiInfoTest : public ::testing::Test {
 protected:
  // The three folders cover the kernel's possible answers: wlan0 is marked by "wireless", wlp2s0
  // by "phy80211" alone, and eth0 by neither, so it is not Wi-Fi.
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
    std::filesystem::create_directories(sys.path() / "wlan0" / "wireless");
    std::filesystem::create_directories(sys.path() / "wlp2s0" / "phy80211");
    std::filesystem::create_directories(sys.path() / "eth0");
  }
  // The manager is stopped on its own thread first, while that thread's event loop still runs, and
  // the thread is then waited for, since destroying a running QThread ends the program. Without
  // serve() the manager still lives on the test's thread, where a blocking queued call would
  // deadlock; `serving` guards against that.
  void TearDown() override {
    if (serving) {
      QMetaObject::invokeMethod(
          &manager, [this] { manager.stop(); }, Qt::BlockingQueuedConnection);
      thread.quit();
      thread.wait();
    }
    // Qt keeps connections by name. Left in place, this one would be handed to the next test,
    // which has a bus of its own.
    QDBusConnection::disconnectFromBus(QStringLiteral("network-manager-client"));
  }

  void serve() {
    manager.moveToThread(&thread);
    thread.start();
    // Registered from the serving thread, where the bus keeps its helper objects.
    bool registered = false;
    QMetaObject::invokeMethod(
        &manager, [&] { registered = manager.serve(); }, Qt::BlockingQueuedConnection);
    // Set before the assertion, so TearDown also stops the thread when registering failed.
    serving = true;
    ASSERT_TRUE(registered);
  }

  // A second call within one test gets the same connection, as the name is the same; just the
  // time-out differs.
  std::unique_ptr<NetworkManagerWifiInfo> wifiInfo(int timeoutMs = 20000) {
    return std::make_unique<NetworkManagerWifiInfo>(
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                      QStringLiteral("network-manager-client")),
        sys.path(), timeoutMs);
  }

  // What a read gives once NetworkManager has answered the ask it starts.
  static std::optional<Wireless> answered(NetworkManagerWifiInfo& info,
                                          const std::string& interface) {
    // This first read is made for the ask it starts, so its result is dropped. The second read
    // gives what the ask brought, or the kernel's answer if it brought nothing.
    info.wireless(interface);
    EXPECT_TRUE(spinUntil([&] { return !info.asking(interface); })) << interface;
    return info.wireless(interface);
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
  // The length is given explicitly. The byte 0xff cannot occur in UTF-8, so these three bytes are
  // no text.
  manager.devices[QStringLiteral("wlan2")] = {2, QByteArray("\xff\xfe\x01", 3)};
  manager.devices[QStringLiteral("wlan3")] = {2, QByteArray()};
  manager.devices[QStringLiteral("eth0")] = {1, std::nullopt};
  // NetworkManager outranks the kernel's folders: this one says "wireless" but is not.
  manager.devices[QStringLiteral("wlp2s0")] = {1, std::nullopt};
  serve();
  auto info = wifiInfo();
  // The expected values have two layers: an outer nullopt means the interface is not Wi-Fi, while
  // Wireless{std::nullopt} means it is Wi-Fi but its network name is not known.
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
    EXPECT_EQ(answered(*info, c.interface), c.expected) << c.interface;
  }
}

TEST_F(NetworkManagerWifiInfoTest, KernelFoldersAnswerWhenNetworkManagerCannot) {
  manager.devices[QStringLiteral("wlan0")] = {2, QByteArray("Home")};
  serve();
  auto info = wifiInfo();
  // Devices NetworkManager does not know fall back to /sys/class/net.
  EXPECT_EQ(answered(*info, "wlp2s0"), Wireless{std::nullopt});
  EXPECT_EQ(answered(*info, "eth0"), std::nullopt);
  EXPECT_EQ(answered(*info, "missing0"), std::nullopt);
  // A hung NetworkManager: the kernel answers, before and after the ask's time-out.
  manager.silent = true;
  auto impatient = wifiInfo(200);
  // NetworkManager would have said "Home"; the missing name shows that the answer came from the
  // folders, which tell no names.
  EXPECT_EQ(impatient->wireless("wlan0"), Wireless{std::nullopt});
  // Here the wait ends through the 200 ms time-out, as the call stays held.
  EXPECT_EQ(answered(*impatient, "wlan0"), Wireless{std::nullopt});
}

// The main thread keeps serving (its probe timer keeps firing, each read answers at
// once) while NetworkManager holds the calls, and its late answer is told.
TEST_F(NetworkManagerWifiInfoTest, ReadsNeverWaitForNetworkManagerAndItsLateAnswerIsTold) {
  manager.devices[QStringLiteral("wlan0")] = {2, QByteArray("Home")};
  manager.silent = true;
  serve();
  auto info = wifiInfo(120000);  // only the answer ends the calls
  int changes = 0;
  info->onChange = [&] { ++changes; };
  int probes = 0;
  std::optional<Wireless> read;
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++probes;
    read = info->wireless("wlan0");
  });
  probe.start();
  // Fifty reads while a call is held show that the event loop was not blocked; a waiting read
  // would have stopped the timer.
  ASSERT_TRUE(spinUntil([&] { return probes >= 50 && manager.heldCalls > 0; }));
  EXPECT_EQ(read, Wireless{std::nullopt}) << "the kernel's answer meanwhile";
  EXPECT_TRUE(info->asking("wlan0"));
  // The 50 or more reads so far led to a single call on the bus, because the first ask is still
  // open.
  EXPECT_EQ(manager.heldCalls, 1) << "one ask at a time";
  EXPECT_EQ(changes, 0);

  manager.answerHeld();
  ASSERT_TRUE(spinUntil([&] { return changes == 1; }));
  EXPECT_EQ(info->wireless("wlan0"), Wireless{"Home"});
  // Over ten further reads follow, so an answer told again without a difference would show up in
  // `changes`.
  const int probesBefore = probes;
  ASSERT_TRUE(spinUntil([&] { return probes > probesBefore + 10; }));
  EXPECT_EQ(read, Wireless{"Home"});
  EXPECT_EQ(changes, 1) << "an answer that changes nothing is not told";
}

TEST_F(NetworkManagerWifiInfoTest, WithoutNetworkManagerOnTheBusTheKernelAnswers) {
  auto info = wifiInfo();
  EXPECT_EQ(answered(*info, "wlan0"), Wireless{std::nullopt});
  EXPECT_EQ(answered(*info, "wlp2s0"), Wireless{std::nullopt});
  EXPECT_EQ(answered(*info, "eth0"), std::nullopt);
  // No connection of this name exists, so the object is disconnected and the kernel's answer comes
  // at the first read, with no wait.
  NetworkManagerWifiInfo unconnected(QDBusConnection(QStringLiteral("never-connected")),
                                     sys.path());
  EXPECT_EQ(unconnected.wireless("wlan0"), Wireless{std::nullopt});
}

// The kernel's folders are read once per interface until the watch tells of a change
// (an interface came, went or was renamed), and at every read without a watch.
TEST(NetworkManagerWifiInfoKernelTest, KernelFoldersAreReadAgainOnlyAfterAChange) {
  TempDir sys;
  std::filesystem::create_directories(sys.path() / "wlan0" / "wireless");
  ManualInterfaceWatch watch;
  NetworkManagerWifiInfo watched(QDBusConnection(QStringLiteral("never-connected")), sys.path(),
                                 NetworkManagerWifiInfo::defaultCallTimeoutMs,
                                 NetworkManagerWifiInfo::defaultRefreshAfter, &watch);
  // This watch is given but does not count as watching, so the folders are read anew every time.
  ManualInterfaceWatch silent(false);
  NetworkManagerWifiInfo unwatched(QDBusConnection(QStringLiteral("never-connected")), sys.path(),
                                   NetworkManagerWifiInfo::defaultCallTimeoutMs,
                                   NetworkManagerWifiInfo::defaultRefreshAfter, &silent);
  EXPECT_EQ(watched.wireless("wlan0"), Wireless{std::nullopt});
  EXPECT_EQ(watched.wireless("eth0"), std::nullopt);
  EXPECT_EQ(unwatched.wireless("wlan0"), Wireless{std::nullopt});

  // The "wireless" folder moves along with the rename, so the true answers swap: wlan0 is gone and
  // eth0 is now Wi-Fi. The unwatched reader sees this at once, the watched one keeps its earlier
  // answers, including the one that eth0 is not Wi-Fi.
  std::filesystem::rename(sys.path() / "wlan0", sys.path() / "eth0");
  EXPECT_EQ(watched.wireless("wlan0"), Wireless{std::nullopt}) << "kept: nothing was told";
  EXPECT_EQ(watched.wireless("eth0"), std::nullopt);
  EXPECT_EQ(unwatched.wireless("wlan0"), std::nullopt);
  EXPECT_EQ(unwatched.wireless("eth0"), Wireless{std::nullopt});

  watch.change();
  EXPECT_EQ(watched.wireless("wlan0"), std::nullopt);
  EXPECT_EQ(watched.wireless("eth0"), Wireless{std::nullopt});
}

TEST_F(NetworkManagerWifiInfoTest, NamesThatCouldLeaveTheInterfaceFolderAreNotWifi) {
  // A "wireless" folder right under the stand-in's parent, reachable only by "..".
  std::filesystem::create_directories(sys.path() / "wireless");
  std::filesystem::create_directories(sys.path() / "wlan0" / "x" / "wireless");
  auto info = wifiInfo();
  // Used as plain path parts, "" and "." would lead to the "wireless" folder made above and
  // "wlan0/x" to the nested one, so a simple lookup would call them Wi-Fi. The last name has 26
  // characters, more than the 15 Linux allows.
  for (const char* hostile : {"", ".", "..", "wlan0/x", "a-very-long-interface-name"}) {
    EXPECT_EQ(info->wireless(hostile), std::nullopt) << hostile;
    // The names are turned down before the bus is involved too: no ask is open after the read.
    EXPECT_FALSE(info->asking(hostile)) << hostile;
  }
}

}  // namespace
}  // namespace oskavel

/*
 * Checks how the desktop's settings, read through the settings portal on a private bus, decide
 * whether motion is reduced. FakePortal answers ReadAll from a map and signals changes, while the
 * fixture's start() builds a preference and waits for its first onChange. Both ends run on the
 * test's thread, so they make progress while spinUntil waits. `changes` counts the onChange calls
 * and has to be 0 before start(), or its wait ends before the first answer is in.
 */
#include "platform/linux/PortalMotionPreference.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "support/common/Installed.h"
#include "support/dbus/FakeDBusService.h"
#include "support/dbus/PrivateBus.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

using Namespaces = QMap<QString, QVariantMap>;

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The settings portal as the desktop runs it, answering ReadAll from `settings` and
// announcing changes; on a connection of its own on the test's thread.
class FakePortal : public FakeDBusService {
 public:
  explicit FakePortal(const std::string& address)
      : FakeDBusService(address, QStringLiteral("fake-portal"),
                        QStringLiteral("org.freedesktop.portal.Desktop"), portalPath) {}

  // Stores the value before announcing it, so a ReadAll made after the signal agrees with it.
  void change(const QString& nameSpace, const QString& key, const QVariant& value) {
    settings[nameSpace][key] = value;
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
    // The signal's third argument is a variant, whatever type the value has, hence the
    // QDBusVariant around it.
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    connection().send(signal);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != settingsInterface || message.member() != QStringLiteral("ReadAll")) {
      return false;
    }
    if (refuse) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                               QStringLiteral("no settings")));
      return true;
    }
    // ReadAll names the namespaces it wants. They are compared exactly here, so a setting in a
    // namespace that was not asked for stays out of the answer.
    const QStringList asked = message.arguments().value(0).toStringList();
    Namespaces answer;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
      if (asked.contains(it.key())) {
        answer[it.key()] = it.value();
      }
    }
    connection.send(message.createReply(QVariant::fromValue(answer)));
    return true;
  }

  Namespaces settings;
  bool refuse = false;
};

class PortalMotionPreferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt can put this nested map into a message only once its type is registered; without this the
    // ReadAll reply could not be built.
    qDBusRegisterMetaType<Namespaces>();
    OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
    portal = std::make_unique<FakePortal>(bus.address());
  }
  // The preference goes before the portal it listens to. The named connection is dropped last, so
  // the next test does not get one to a bus that is gone.
  void TearDown() override {
    motion.reset();
    portal.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
  }

  // A preference on the private bus, once it has had the portal's first answer.
  PortalMotionPreference& start() {
    motion = std::make_unique<PortalMotionPreference>(QDBusConnection::connectToBus(
        QString::fromStdString(bus.address()), QStringLiteral("portal-client")));
    motion->onChange = [this] { ++changes; };
    EXPECT_TRUE(spinUntil([&] { return changes > 0; }));
    return *motion;
  }

  PrivateBus bus;
  std::unique_ptr<FakePortal> portal;
  std::unique_ptr<PortalMotionPreference> motion;
  int changes = 0;
};

TEST_F(PortalMotionPreferenceTest, TheDesktopsSettingDecides) {
  const struct {
    const char* what;
    const char* nameSpace;
    const char* key;
    QVariant value;
    bool reduce;
  } cases[] = {
      {"GNOME without animations", "org.gnome.desktop.interface", "enable-animations",
       QVariant(false), true},
      {"GNOME with animations", "org.gnome.desktop.interface", "enable-animations", QVariant(true),
       false},
      {"GNOME's switch as text is not read", "org.gnome.desktop.interface", "enable-animations",
       QVariant(QStringLiteral("false")), false},
      {"KDE's animation speed at instant", "org.kde.kdeglobals.KDE", "AnimationDurationFactor",
       QVariant(0.0), true},
      {"KDE's animation speed as its text", "org.kde.kdeglobals.KDE", "AnimationDurationFactor",
       QVariant(QStringLiteral("0")), true},
      {"KDE's animations at half length", "org.kde.kdeglobals.KDE", "AnimationDurationFactor",
       QVariant(0.5), false},
      {"the freedesktop setting asks for reduced motion", "org.freedesktop.appearance",
       "reduced-motion", QVariant(1u), true},
      {"the freedesktop setting has no preference", "org.freedesktop.appearance", "reduced-motion",
       QVariant(0u), false},
      {"another setting", "org.gnome.desktop.interface", "gtk-theme",
       QVariant(QStringLiteral("Adwaita")), false},
  };
  ASSERT_TRUE(portal->serve());
  // A new preference is built for each case, so the value arrives with the first ReadAll and not
  // as a change. Clearing the settings keeps an earlier case from deciding a later one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    portal->settings.clear();
    portal->settings[QString::fromLatin1(c.nameSpace)][QString::fromLatin1(c.key)] = c.value;
    changes = 0;
    EXPECT_EQ(start().reduceMotion(), c.reduce);
    motion.reset();
    // Closes the named connection, so the next start() opens a new one instead of reusing it.
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
  }
}

TEST_F(PortalMotionPreferenceTest, AChangeOnTheDesktopIsFollowed) {
  ASSERT_TRUE(portal->serve());
  PortalMotionPreference& preference = start();
  EXPECT_FALSE(preference.reduceMotion());
  const QString gnome = QStringLiteral("org.gnome.desktop.interface");
  const QString animations = QStringLiteral("enable-animations");
  portal->change(gnome, animations, QVariant(false));
  // The first answer made it 1 in start(), so this change makes it 2.
  ASSERT_TRUE(spinUntil([&] { return changes == 2; }));
  EXPECT_TRUE(preference.reduceMotion());
  // The theme must not count. Both signals come from one sender and arrive in order, so if the
  // theme were counted, `changes` would reach 3 with motion still reduced, or pass 3 altogether,
  // and a check below would fail.
  portal->change(gnome, QStringLiteral("gtk-theme"), QVariant(QStringLiteral("Adwaita")));
  portal->change(gnome, animations, QVariant(true));
  ASSERT_TRUE(spinUntil([&] { return changes == 3; }));
  EXPECT_FALSE(preference.reduceMotion());
}

// The first start() also shows that onChange comes when no portal answers at all, since its wait
// depends on it.
TEST_F(PortalMotionPreferenceTest, WithoutAPortalOrItsAnswerMotionStaysOn) {
  // Nobody owns the portal's name and nothing can be started.
  EXPECT_FALSE(start().reduceMotion());
  motion.reset();
  QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));

  // The stored setting would reduce motion if it were read, so the false below shows that a
  // refused call leaves the default in place.
  portal->refuse = true;
  portal->settings[QStringLiteral("org.gnome.desktop.interface")]
                  [QStringLiteral("enable-animations")] = QVariant(false);
  ASSERT_TRUE(portal->serve());
  changes = 0;
  EXPECT_FALSE(start().reduceMotion());

  // Asked without waiting for onChange, as there is no bus that could bring an answer.
  PortalMotionPreference disconnected(QDBusConnection(QStringLiteral("no bus")));
  EXPECT_FALSE(disconnected.reduceMotion());
}

}  // namespace
}  // namespace oskavel

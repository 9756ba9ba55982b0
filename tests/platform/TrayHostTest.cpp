/*
 * Follows whether the desktop has a system tray, through its two sources: an X11 tray manager on a
 * virtual display and a StatusNotifierWatcher on a private bus. The fixture supplies both servers
 * and a host under test whose change notices are counted, and a fake watcher plays the panel's
 * side of D-Bus. The tests separate two questions: whether a tray is available, and whether the
 * answer is settled, which for D-Bus takes a first reply.
 */
#include "platform/linux/DesktopTrayHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <memory>
#include <optional>
#include <string>

#include "support/common/Installed.h"
#include "support/dbus/FakeDBusService.h"
#include "support/dbus/PrivateBus.h"
#include "support/qt/SpinUntil.h"
#include "support/xvfb/XEmbedTrayManager.h"
#include "support/xvfb/XvfbServer.h"

namespace oskavel {
namespace {

// Serves both as the bus name and as the interface of the signals.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// A panel's StatusNotifierWatcher on a private bus: answers whether a host has
// registered and tells when that changes. Its own connection, on the test's thread.
class FakeStatusNotifierWatcher : public FakeDBusService {
 public:
  explicit FakeStatusNotifierWatcher(const std::string& address, bool hostRegistered)
      : FakeDBusService(address, QStringLiteral("fake-watcher"), watcherService, watcherPath),
        hostRegistered_(hostRegistered) {}

  void setHostRegistered(bool registered) {
    // Stored before the signal goes out, so a host that reacts by asking for the property reads
    // the new value.
    hostRegistered_ = registered;
    connection().send(
        QDBusMessage::createSignal(watcherPath, watcherService,
                                   registered ? QStringLiteral("StatusNotifierHostRegistered")
                                              : QStringLiteral("StatusNotifierHostUnregistered")));
  }

  // Properties.Get carries the interface first and the property name second, hence value(1). If
  // that argument is missing, value() gives an empty variant, the comparison fails and the message
  // is left unhandled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Get") ||
        message.arguments().value(1).toString() !=
            QStringLiteral("IsStatusNotifierHostRegistered")) {
      return false;
    }
    // Get returns its value as a D-Bus variant, so the bool is wrapped; a bare bool would have
    // another signature.
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(hostRegistered_))));
    return true;
  }

 private:
  bool hostRegistered_;
};

class TrayHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSKAVEL_SKIP_UNLESS_INSTALLED(xvfb.running() && bus.running(),
                                  "Xvfb or dbus-daemon could not be started");
  }
  // Runs after a skipped set-up too, when there is no host; resetting an empty pointer is
  // harmless. The host goes first, then its connection's name is released, so that the next test
  // connects to its own bus and isn't handed the old connection.
  void TearDown() override {
    host.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-client"));
  }

  DesktopTrayHost& start(bool withX11 = true) {
    host = std::make_unique<DesktopTrayHost>(
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                      QStringLiteral("tray-client")),
        withX11 ? std::optional<std::string>(xvfb.display()) : std::nullopt);
    // Attached after construction, so whatever the host finds out while being built is not counted
    // in `changes`.
    host->onChange = [this] { ++changes; };
    return *host;
  }

  XvfbServer xvfb;
  PrivateBus bus;
  std::unique_ptr<DesktopTrayHost> host;
  int changes = 0;
};

TEST_F(TrayHostTest, AnX11TrayThatComesLaterIsFollowedAndSoIsItsGoing) {
  DesktopTrayHost& tray = start();
  EXPECT_FALSE(tray.available());
  ASSERT_TRUE(spinUntil([&] { return tray.settled(); })) << "the bus has no tray to tell of";
  // Settling is reported as a change although availability stayed false. The count is then cleared
  // so that the tray's coming and going can be counted alone.
  EXPECT_EQ(changes, 1) << "told that it settled";
  changes = 0;
  auto manager = std::make_unique<XEmbedTrayManager>(xvfb.display());
  ASSERT_TRUE(manager->owning());
  ASSERT_TRUE(spinUntil([&] { return tray.available(); }));
  EXPECT_EQ(changes, 1);
  manager.reset();
  ASSERT_TRUE(spinUntil([&] { return !tray.available(); }));
  // The count is cumulative: one for the tray that came, one for its going.
  EXPECT_EQ(changes, 2);
  // A panel that restarts owns the selection again.
  XEmbedTrayManager again(xvfb.display());
  EXPECT_TRUE(spinUntil([&] { return tray.available(); }));
}

TEST_F(TrayHostTest, AnX11TrayAlreadyThereIsFoundAtOnce) {
  XEmbedTrayManager manager(xvfb.display());
  ASSERT_TRUE(manager.owning());
  DesktopTrayHost& tray = start();
  // No events are processed between start() and this check, so the tray must have been found
  // during construction.
  EXPECT_TRUE(tray.available());
  EXPECT_TRUE(tray.settled()) << "an X11 tray needs no answer from the bus";
}

// Until the bus's first answer the D-Bus tray is neither there nor known to be absent;
// that answer, whatever it says, settles the host and is told once.
TEST_F(TrayHostTest, TheBussFirstAnswerSettlesTheHost) {
  struct Case {
    const char* what;
    bool watcher, hostRegistered;
  };
  const Case cases[] = {
      {"no watcher on the bus", false, false},
      {"a watcher without a host", true, false},
      {"a watcher with a host", true, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    if (c.watcher) {
      watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address(), c.hostRegistered);
      ASSERT_TRUE(watcher->serve()) << c.what;
    }
    changes = 0;
    // X11 is left out, so the bus alone decides the result.
    DesktopTrayHost& tray = start(false);
    EXPECT_FALSE(tray.settled()) << c.what << ": the question is on its way";
    EXPECT_FALSE(tray.available()) << c.what;
    ASSERT_TRUE(spinUntil([&] { return tray.settled(); })) << c.what;
    // Only the third case has a tray: a watcher with no host registered has nobody to show an
    // icon.
    EXPECT_EQ(tray.available(), c.hostRegistered) << c.what;
    EXPECT_EQ(changes, 1) << c.what;
    // Each round needs a new host on a new connection. Without the release, the next start() would
    // reuse the old one. The tear-down repeats both steps harmlessly after the last round.
    host.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-client"));
  }
}

TEST_F(TrayHostTest, TheDBusTrayCountsOnceAHostHasRegistered) {
  DesktopTrayHost& tray = start();
  EXPECT_FALSE(tray.available());
  // The watcher starts before any panel has registered as a host.
  auto watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address(), false);
  ASSERT_TRUE(watcher->serve());
  watcher->setHostRegistered(true);
  ASSERT_TRUE(spinUntil([&] { return tray.available(); }));
  watcher->setHostRegistered(false);
  ASSERT_TRUE(spinUntil([&] { return !tray.available(); }));
  watcher->setHostRegistered(true);
  ASSERT_TRUE(spinUntil([&] { return tray.available(); }));
  // No unregistered signal is sent this time, so the host has to notice that the name has left the
  // bus.
  watcher.reset();  // the panel quits
  ASSERT_TRUE(spinUntil([&] { return !tray.available(); }));

  // This watcher has its host from the start and never signals it, so the property must be asked
  // for when the name appears.
  FakeStatusNotifierWatcher withHost(bus.address(), true);
  ASSERT_TRUE(withHost.serve());
  EXPECT_TRUE(spinUntil([&] { return tray.available(); }));
}

TEST(TrayHostWithoutX, OnlyTheDBusTrayIsFollowed) {
  // A display that can't be opened gives a false result, and the host built on it below simply has
  // no X11 tray.
  EXPECT_FALSE(XEmbedTrayWatch::open(":4095"));
  DesktopTrayHost tray(QDBusConnection(QStringLiteral("no bus")), ":4095");
  EXPECT_FALSE(tray.available());
  // Here no display is given at all, so neither source can answer and the host is settled without
  // waiting.
  DesktopTrayHost withoutX11(QDBusConnection(QStringLiteral("no bus")), std::nullopt);
  EXPECT_FALSE(withoutX11.available());
  EXPECT_TRUE(withoutX11.settled()) << "with nobody to ask, at once";
}

}  // namespace
}  // namespace oskavel

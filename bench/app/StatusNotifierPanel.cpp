// A panel's D-Bus tray for the start-up measurement (StatusNotifierItem, as KDE's and
// GNOME's AppIndicator tray): the watcher "org.kde.StatusNotifierWatcher" on the
// session bus, with a host registered. For each item that registers it prints when
// the registration arrived ("docked <seconds>") and when the item first answered
// with a picture, an icon name or pixels ("painted <seconds>"), both on
// CLOCK_MONOTONIC, so a program's start to its tray icon is read the same way for
// every program, from outside it. Prints "ready" once it serves; ends when its input
// closes.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <cstdio>
#include <ctime>

#include "support/dbus/FakeDBusService.h"

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void say(const char* what) {
  std::printf("%s %.6f\n", what, monotonicSeconds());
  std::fflush(stdout);
}

// Whether an item's properties hold a picture: an icon name, or pixels in IconPixmap
// (an array of (width, height, bytes)).
bool hasPicture(const QVariantMap& properties) {
  if (!properties.value(QStringLiteral("IconName")).toString().isEmpty()) {
    return true;
  }
  const auto pixmaps = properties.value(QStringLiteral("IconPixmap")).value<QDBusArgument>();
  if (pixmaps.currentType() != QDBusArgument::ArrayType) {
    return false;
  }
  bool found = false;
  pixmaps.beginArray();
  while (!pixmaps.atEnd()) {
    int width = 0, height = 0;
    QByteArray bytes;
    pixmaps.beginStructure();
    pixmaps >> width >> height >> bytes;
    pixmaps.endStructure();
    found = found || (width > 0 && height > 0 && !bytes.isEmpty());
  }
  pixmaps.endArray();
  return found;
}

class Watcher final : public oskavel::FakeDBusService {
 public:
  explicit Watcher(const std::string& address)
      : FakeDBusService(address, QStringLiteral("bench-watcher"), watcherService, watcherPath) {}

  // Qt's tray reads the host's presence through an interface it introspects first.
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" "
        "direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" "
        "direction=\"in\"/></method>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "</interface>");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    const QString member = message.member();
    if (member == QStringLiteral("Introspect")) {
      bus.send(message.createReply(QStringLiteral("<node>") + introspect(path()) +
                                   QStringLiteral("</node>")));
      return true;
    }
    if (member == QStringLiteral("Get") || member == QStringLiteral("GetAll")) {
      const QString property = message.arguments().value(1).toString();
      QVariantMap all{{QStringLiteral("IsStatusNotifierHostRegistered"), true},
                      {QStringLiteral("ProtocolVersion"), 0},
                      {QStringLiteral("RegisteredStatusNotifierItems"), QStringList()}};
      bus.send(member == QStringLiteral("GetAll")
                   ? message.createReply(all)
                   : message.createReply(QVariant::fromValue(QDBusVariant(all.value(property)))));
      return true;
    }
    if (member == QStringLiteral("RegisterStatusNotifierItem")) {
      say("docked");
      bus.send(message.createReply());
      QString item = message.arguments().value(0).toString();
      if (!item.startsWith(QLatin1Char(':')) && !item.contains(QLatin1Char('.'))) {
        item = message.service();  // an object path on the caller's connection
      }
      ask(item);
      return true;
    }
    bus.send(message.createReply());
    return true;
  }

 private:
  // Asks the item for its picture until it has one, as a panel fetches what it shows.
  void ask(const QString& item) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << itemInterface;
    auto* pending = new QDBusPendingCallWatcher(connection().asyncCall(call), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, [this, pending, item] {
      QDBusPendingReply<QVariantMap> reply = *pending;
      pending->deleteLater();
      if (!reply.isError() && hasPicture(reply.value())) {
        say("painted");
      } else if (!reply.isError()) {
        ask(item);
      }
    });
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  Watcher watcher(address.toStdString());
  if (address.isEmpty() || !watcher.serve()) {
    std::fprintf(stderr, "could not serve the D-Bus tray on the session bus\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) <= 0) {
      QCoreApplication::quit();
    }
  });
  return QCoreApplication::exec();
}

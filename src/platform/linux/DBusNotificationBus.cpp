/*
 * Carries named notifications over D-Bus as signals: the part of the name up to the last dot is
 * the interface, the rest the member, and the user information travels as one dictionary of
 * variants. post() converts the values to Qt types and sends them; observe() connects a receiver
 * object that converts an incoming dictionary back and passes it to its handler. The bus object
 * owns the receivers, so handlers stay connected no longer than it lives.
 */
#include "platform/linux/DBusNotificationBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>

namespace oskavel {

namespace {

// Folds the many D-Bus number types into the few that a notification value can hold.
std::optional<NotificationValue> fromVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return static_cast<int64_t>(value.toLongLong());
    case QMetaType::ULongLong:
      // An unsigned 64-bit value can exceed the int64_t range, so it becomes a double, which is
      // exact for whole numbers up to 2^53.
      return static_cast<double>(value.toULongLong());
    case QMetaType::Double:
      return value.toDouble();
    case QMetaType::QString:
      return value.toString().toStdString();
    default:
      return std::nullopt;  // arrays, structures: no value this system reads
  }
}

QVariant toVariant(const NotificationValue& value) {
  return std::visit(
      [](const auto& v) -> QVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return QString::fromStdString(v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          // int64_t is long on 64-bit Linux, which Qt treats as a different type from qlonglong;
          // the cast picks the one that D-Bus sends as a 64-bit integer.
          return QVariant::fromValue(static_cast<qlonglong>(v));
        } else {
          return QVariant::fromValue(v);
        }
      },
      value);
}

// The user information of a received signal: its first argument when that is a
// dictionary of variants.
std::optional<NotificationInfo> infoOf(const QDBusMessage& message) {
  const auto arguments = message.arguments();
  // The signature covers the whole message, so a dictionary followed by a second argument is
  // turned down too. The handler still runs then, with no information.
  if (arguments.isEmpty() || message.signature() != QStringLiteral("a{sv}")) {
    return std::nullopt;
  }
  const auto argument = arguments.first().value<QDBusArgument>();
  QVariantMap map;
  // Qt leaves a received dictionary packed in a QDBusArgument; streaming it out yields the map.
  argument >> map;
  NotificationInfo info;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    // An entry of an unsupported type is left out and the others are kept.
    if (auto value = fromVariant(it.value())) {
      info.emplace(it.key().toStdString(), std::move(*value));
    }
  }
  return info;
}

// Receives one signal for one handler on the thread it was made on.
class SignalReceiver : public QObject {
  Q_OBJECT
 public:
  explicit SignalReceiver(NotificationBus::Handler handler) : handler_(std::move(handler)) {}

 public Q_SLOTS:
  void deliver(const QDBusMessage& message) { handler_(infoOf(message)); }

 private:
  NotificationBus::Handler handler_;
};

}  // namespace

DBusNotificationBus::DBusNotificationBus(QDBusConnection connection, QString path)
    : connection_(std::move(connection)), path_(std::move(path)) {}

DBusNotificationBus::~DBusNotificationBus() {
  for (const auto& receiver : receivers_) {
    connection_.disconnect(QString(), QString(), QString(), QString(), receiver.get(),
                           SLOT(deliver(QDBusMessage)));
  }
}

bool DBusNotificationBus::split(const std::string& name, QString* interface, QString* member) {
  const auto dot = name.rfind('.');
  // Both halves must be non-empty: "org.example.Changed" gives "org.example" and "Changed", while
  // "Changed", ".Changed" and "org." are refused and leave the outputs untouched.
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
    return false;
  }
  *interface = QString::fromStdString(name.substr(0, dot));
  *member = QString::fromStdString(name.substr(dot + 1));
  return true;
}

void DBusNotificationBus::observe(const std::string& name, Handler handler) {
  QString interface;
  QString member;
  if (!split(name, &interface, &member)) {
    return;
  }
  auto receiver = std::make_unique<SignalReceiver>(std::move(handler));
  // Empty service and path match any sender and any object, so only interface and member select
  // the signal. The receiver is kept only if the connection succeeds; otherwise it is destroyed
  // here and the handler never runs.
  if (connection_.connect(QString(), QString(), interface, member, receiver.get(),
                          SLOT(deliver(QDBusMessage)))) {
    receivers_.push_back(std::move(receiver));
  }
}

void DBusNotificationBus::post(const std::string& name, const NotificationInfo& info) {
  QString interface;
  QString member;
  if (!split(name, &interface, &member)) {
    return;
  }
  QVariantMap map;
  for (const auto& [key, value] : info) {
    map.insert(QString::fromStdString(key), toVariant(value));
  }
  auto signal = QDBusMessage::createSignal(path_, interface, member);
  signal << map;
  // Queues the signal and does not wait for anyone to receive it.
  connection_.send(signal);
}

}  // namespace oskavel

#include "DBusNotificationBus.moc"

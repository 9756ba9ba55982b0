#include "support/dbus/PrivateBus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <fstream>

namespace oskavel {

PrivateBus::PrivateBus() {
  auto config = dir_.path() / "bus.conf";
  {
    std::ofstream out(config);
    out << "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path="
        << (dir_.path() / "bus").string()
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return;
  }
  std::string configArg = "--config-file=" + config.string();
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  if (pid == 0) {
    ::dup2(fds[1], 3);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork", "--print-address=3",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string address;
  pollfd waiting{fds[0], POLLIN, 0};
  // Bounded wait: a machine without dbus-daemon answers at once with end of file.
  while (::poll(&waiting, 1, 10000) > 0) {
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') {
      break;
    }
    address += c;
  }
  ::close(fds[0]);
  if (address.empty()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  address_ = address;
}

PrivateBus::~PrivateBus() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

void PrivateBus::becomeSessionBus() const {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::unsetenv("DESKTOP_SESSION");
  ::unsetenv("KDE_FULL_SESSION");
  ::unsetenv("GNOME_DESKTOP_SESSION_ID");
}

bool PrivateBus::waitForName(const std::string& name, int timeoutMs) const {
  static std::atomic<int> probes{0};
  QString connectionName = QStringLiteral("oskavel-test-probe-%1").arg(++probes);
  bool owned = false;
  {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address_), connectionName);
    QDeadlineTimer deadline(timeoutMs);
    while (bus.isConnected()) {
      QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromStdString(name));
      if (reply.isValid() && reply.value()) {
        owned = true;
        break;
      }
      if (deadline.hasExpired()) {
        break;
      }
      QThread::msleep(20);  // polling a condition, bounded by the deadline
    }
  }
  QDBusConnection::disconnectFromBus(connectionName);
  return owned;
}

}  // namespace oskavel

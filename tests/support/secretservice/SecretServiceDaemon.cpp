/*
 * Runs gnome-keyring-daemon as a child process on a private bus and waits until its name appears
 * there. The constructor makes the folders, forks, passes the password through a pipe and then
 * polls with waitForName; the destructor ends the child and reaps it. useAsSessionBus and
 * claimProcessBus act on the whole process, not on one object.
 */
#include "support/secretservice/SecretServiceDaemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
#include <string>

namespace oskavel {

bool SecretServiceDaemon::claimProcessBus() {
  static std::atomic<bool> claimed = false;
  // exchange sets the flag and returns its old value in one step, so of several threads calling at
  // once just one gets true. Nothing resets the flag.
  return !claimed.exchange(true);
}

SecretServiceDaemon::SecretServiceDaemon(const PrivateBus& bus) {
  if (!bus.running()) {
    return;
  }
  auto runtime = home_.path() / "runtime";
  auto data = home_.path() / "data";
  auto config = home_.path() / "config";
  for (const auto& folder : {runtime, data, config}) {
    ::mkdir(folder.c_str(), 0700);
  }
  int input[2];
  // Both ends close on exec, so the daemon keeps only the copy on its standard input. If it
  // inherited the write end as well, it would hold its own input open and not see the end of it.
  if (::pipe2(input, O_CLOEXEC) != 0) {
    return;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  if (pid == 0) {
    ::dup2(input[0], 0);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("HOME", home_.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // --unlock reads the login keyring's password from standard input and creates
    // the keyring with it, so nothing ever asks a person.
    ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
             "--components=secrets", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  const char password[] = "oskavel-test";
  // The minus 1 leaves out the string's closing zero byte, which would otherwise become part of
  // the password.
  [[maybe_unused]] ssize_t written = ::write(input[1], password, sizeof password - 1);
  ::close(input[1]);
  // Stored before the wait and whatever its outcome, so the destructor also ends a daemon that did
  // not claim the name in time.
  pid_ = pid;
  running_ = waitForName(bus, "org.freedesktop.secrets");
}

SecretServiceDaemon::~SecretServiceDaemon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

void SecretServiceDaemon::useAsSessionBus(const PrivateBus& bus) {
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::unsetenv("DESKTOP_SESSION");
  ::unsetenv("KDE_FULL_SESSION");
  ::unsetenv("GNOME_DESKTOP_SESSION_ID");
}

bool SecretServiceDaemon::waitForName(const PrivateBus& bus, const std::string& name,
                                      int timeoutMs) {
  static std::atomic<int> probes{0};
  // Qt keeps bus connections by name, so each probe takes a new number; a repeated name could
  // bring back a connection to another bus.
  QString connectionName = QStringLiteral("oskavel-test-probe-%1").arg(++probes);
  bool owned = false;
  {
    // This handle lives in a block of its own because Qt closes a connection only when no handle
    // refers to it any more.
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromStdString(bus.address()), connectionName);
    QDeadlineTimer deadline(timeoutMs);
    while (connection.isConnected()) {
      QDBusReply<bool> reply =
          connection.interface()->isServiceRegistered(QString::fromStdString(name));
      if (reply.isValid() && reply.value()) {
        owned = true;
        break;
      }
      // Checked after the query, so even a timeout of 0 asks the bus once.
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

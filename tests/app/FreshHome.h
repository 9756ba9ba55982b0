#pragma once

#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>

#include "app/AppArguments.h"
#include "support/common/ReservedPort.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {

// The environment of the built program in a fresh home folder: its preferences, data,
// logs and runtime folder (and so its single-instance socket) under `home`, and nothing
// else of this machine's environment but PATH and the sanitizer's options. Both D-Bus
// buses point at sockets that do not exist, so the program meets no session bus and
// none of the system's services (avahi, logind, NetworkManager), whatever this machine
// runs.
inline QProcessEnvironment freshHomeEnvironment(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "run");
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  QProcessEnvironment env;
  const QString folder = QString::fromStdString(home.string());
  env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
  env.insert(QStringLiteral("HOME"), folder);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_STATE_HOME"), folder + QStringLiteral("/state"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/run"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QStringLiteral("unix:path=") + folder + QStringLiteral("/run/no-session-bus"));
  env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
             QStringLiteral("unix:path=") + folder + QStringLiteral("/run/no-system-bus"));
  env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
  return env;
}

// The single-instance socket of the program run with freshHomeEnvironment(home).
inline std::filesystem::path instanceSocket(const std::filesystem::path& home) {
  return home / "run" / ("oskavel-" + std::to_string(::getuid()) + ".socket");
}

// Reads the program's output (its channels merged) into `output` until it holds `text`;
// false when a minute passed first.
inline bool readUntil(QProcess& program, std::string& output, const std::string& text) {
  return spinUntil(
      [&] {
        output += program.readAll().toStdString();
        return output.find(text) != std::string::npos;
      },
      60000);
}

// The application's fixed ports (the game bridge's 8765, the chair's UDP 3000) moved to
// ports of the test's own, so that it runs beside any other copy: the user's, another
// test's, another checkout's.
struct OwnPorts {
  ReservedPort gameBridge{ReservedPort::Protocol::tcp};
  ReservedPort chairUdp{ReservedPort::Protocol::udp};

  void addTo(QProcessEnvironment& env) const {
    env.insert(QString::fromLatin1(AppArguments::gameBridgePortVariable),
               QString::number(gameBridge.port()));
    env.insert(QString::fromLatin1(AppArguments::chairUdpPortVariable),
               QString::number(chairUdp.port()));
  }
};

}  // namespace oskavel

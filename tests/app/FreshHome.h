#pragma once

#include <QProcessEnvironment>
#include <filesystem>

namespace oskavel {

// The environment of the built program in a fresh home folder: its preferences, data,
// logs and runtime folder under `home`, and nothing else of this machine's
// environment (no display, no session bus) but PATH and the sanitizer's options.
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
  env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
  return env;
}

}  // namespace oskavel

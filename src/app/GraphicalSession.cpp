#include "app/GraphicalSession.h"

#include <QStringList>
#include <cstdlib>

namespace oskavel {

namespace {

// Qt platforms that draw without a display server.
const char* const headlessPlatforms[] = {"offscreen", "minimal", "minimalegl",  "eglfs",
                                         "linuxfb",   "vnc",     "vkkhrdisplay"};

bool isSet(const GraphicalSession::Environment& environment, const char* name) {
  auto value = environment(name);
  return value && !value->empty();
}

// Whether one platform plugin name (options after ':' left aside) can start here.
bool platformCanStart(const QString& entry, const GraphicalSession::Environment& environment) {
  const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
  if (name == QLatin1String("xcb")) {
    return isSet(environment, "DISPLAY");
  }
  if (name.startsWith(QLatin1String("wayland"))) {
    return isSet(environment, "WAYLAND_DISPLAY");
  }
  for (const char* headless : headlessPlatforms) {
    if (name == QLatin1String(headless)) {
      return true;
    }
  }
  // Not one this check knows: Qt decides.
  return !name.isEmpty();
}

}  // namespace

bool GraphicalSession::available(const Environment& environment, const QString& platformArgument) {
  QString platforms = platformArgument;
  if (platforms.isEmpty()) {
    platforms = QString::fromStdString(environment("QT_QPA_PLATFORM").value_or(std::string()));
  }
  if (platforms.trimmed().isEmpty()) {
    return isSet(environment, "DISPLAY") || isSet(environment, "WAYLAND_DISPLAY");
  }
  // A list such as "wayland;xcb" is tried in order: one that can start is enough.
  for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (platformCanStart(entry, environment)) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> GraphicalSession::processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace oskavel

#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace oskavel {

// Whether Qt will find a display to open: without one QApplication aborts the
// process, so main() asks first and says so in one line instead.
struct GraphicalSession {
  // Reads an environment variable; none when it is not set.
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  // An X11 session (DISPLAY) or a Wayland one (WAYLAND_DISPLAY), or a Qt platform
  // that needs neither (QT_QPA_PLATFORM or the "-platform" argument such as
  // "offscreen"). A platform this check does not know is left to Qt.
  static bool available(const Environment& environment, const QString& platformArgument = {});
  // The process's own environment.
  static std::optional<std::string> processEnvironment(const char* name);

  // The one line printed when there is none.
  static constexpr const char* missingMessage =
      "Oskavel needs a graphical session (X11 or Wayland): neither DISPLAY nor "
      "WAYLAND_DISPLAY is set.";
};

}  // namespace oskavel

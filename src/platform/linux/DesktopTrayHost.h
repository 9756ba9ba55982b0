#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/TrayHost.h"
#include "platform/linux/StatusNotifierWatch.h"
#include "platform/linux/XEmbedTrayWatch.h"

namespace oskavel {

// A system tray on this desktop: the D-Bus one (StatusNotifierItem, KDE, GNOME with
// its AppIndicator extension) or the X11 one (XEmbed: Xfce, MATE, LXDE, window
// managers' panels). Either is enough for Qt's tray icon.
class DesktopTrayHost final : public TrayHost {
 public:
  // The X11 tray is followed on `x11Display` ("" for $DISPLAY) when one is given and
  // can be opened; Qt uses it only where it draws through X11 itself.
  explicit DesktopTrayHost(QDBusConnection bus = QDBusConnection::sessionBus(),
                           const std::optional<std::string>& x11Display = std::string());

  bool available() const override;
  // An X11 tray is seen at once; without one, the D-Bus tray's first answer settles it.
  bool settled() const override;

 private:
  void changed();

  StatusNotifierWatch statusNotifier_;
  std::unique_ptr<XEmbedTrayWatch> xembed_;
  bool available_ = false;
  bool settled_ = false;
};

}  // namespace oskavel

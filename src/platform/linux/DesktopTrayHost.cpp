#include "platform/linux/DesktopTrayHost.h"

namespace oskavel {

DesktopTrayHost::DesktopTrayHost(QDBusConnection bus, const std::optional<std::string>& x11Display)
    : statusNotifier_(std::move(bus)),
      xembed_(x11Display ? XEmbedTrayWatch::open(*x11Display) : nullptr) {
  statusNotifier_.onChange = [this] { changed(); };
  if (xembed_) {
    xembed_->onChange = [this] { changed(); };
  }
  available_ = available();
  settled_ = settled();
}

bool DesktopTrayHost::available() const {
  return statusNotifier_.available() || (xembed_ && xembed_->available());
}

bool DesktopTrayHost::settled() const {
  return statusNotifier_.answered() || (xembed_ && xembed_->available());
}

void DesktopTrayHost::changed() {
  // One tray taking over from the other changes nothing for the icon.
  const bool now = available();
  const bool settledNow = settled();
  if (now != available_ || settledNow != settled_) {
    available_ = now;
    settled_ = settledNow;
    if (onChange) {
      onChange();
    }
  }
}

}  // namespace oskavel

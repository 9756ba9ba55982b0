#pragma once

#include <string>

struct _XDisplay;

namespace oskavel {

// A system tray as a panel provides one on X11 (the XEmbed tray protocol): owns the
// selection "_NET_SYSTEM_TRAY_S0" and announces it to the root window. It docks
// nothing; the tray is gone when the object goes.
class XEmbedTrayManager {
 public:
  explicit XEmbedTrayManager(const std::string& displayName);
  ~XEmbedTrayManager();
  XEmbedTrayManager(const XEmbedTrayManager&) = delete;
  XEmbedTrayManager& operator=(const XEmbedTrayManager&) = delete;

  bool owning() const { return owning_; }

 private:
  _XDisplay* display_;
  unsigned long window_ = 0;
  bool owning_ = false;
};

}  // namespace oskavel

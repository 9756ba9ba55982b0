#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace oskavel {

// A system tray as a panel provides one on X11 (the XEmbed tray protocol): owns the
// selection "_NET_SYSTEM_TRAY_S0" and announces it to the root window. Given a panel
// colour, it also shows a panel of that colour and docks the icons that ask (while
// `pump` is called); otherwise it docks nothing. The tray is gone when the object goes.
class XEmbedTrayManager {
 public:
  explicit XEmbedTrayManager(const std::string& displayName,
                             std::optional<uint32_t> panelRgb = std::nullopt);
  ~XEmbedTrayManager();
  XEmbedTrayManager(const XEmbedTrayManager&) = delete;
  XEmbedTrayManager& operator=(const XEmbedTrayManager&) = delete;

  bool owning() const { return owning_; }
  // Handles what the X server has for the tray: dock requests.
  void pump();
  // The connection's descriptor, readable when the X server has something for `pump`.
  int descriptor() const;
  // The icon windows docked so far.
  const std::vector<unsigned long>& docked() const { return docked_; }

  // Where the panel stands on the root window, and the size of the icons it docks.
  static constexpr int panelX = 100, panelY = 0, panelWidth = 200, panelHeight = 32;
  static constexpr int iconSize = 22;

 private:
  _XDisplay* display_;
  unsigned long window_ = 0;
  unsigned long panel_ = 0;
  unsigned long opcode_ = 0;  // the atom _NET_SYSTEM_TRAY_OPCODE
  unsigned long xembed_ = 0;  // the atom _XEMBED
  bool owning_ = false;
  std::vector<unsigned long> docked_;
};

}  // namespace oskavel

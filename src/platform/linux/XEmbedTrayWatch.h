#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
struct xcb_connection_t;

namespace oskavel {

// The X11 system tray (the XEmbed tray protocol): present while a client owns the
// selection "_NET_SYSTEM_TRAY_S<screen>". A new owner announces itself to the root
// window with a MANAGER message; an owner's window going away ends it. Watched on a
// connection of its own (xcb, so an X error is a reply, never a process-wide
// handler), read on the main thread's event loop.
class XEmbedTrayWatch {
 public:
  // None when no X display can be opened.
  static std::unique_ptr<XEmbedTrayWatch> open(const std::string& displayName = {});
  ~XEmbedTrayWatch();
  XEmbedTrayWatch(const XEmbedTrayWatch&) = delete;
  XEmbedTrayWatch& operator=(const XEmbedTrayWatch&) = delete;

  bool available() const { return owner_ != 0; }
  // Told when the owner changes (a tray appears, goes, or another takes over).
  std::function<void()> onChange;

 private:
  XEmbedTrayWatch(xcb_connection_t* connection, int screen);
  void readEvents();
  uint32_t currentOwner();
  // Asks the server who owns the selection now and watches that window.
  void refreshOwner();

  xcb_connection_t* connection_;
  uint32_t root_ = 0;
  uint32_t selection_ = 0;  // the atom _NET_SYSTEM_TRAY_S<screen>
  uint32_t manager_ = 0;    // the atom MANAGER
  uint32_t owner_ = 0;      // the owner's window, 0 when none
  uint32_t watched_ = 0;    // the last owner whose destruction is watched
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace oskavel

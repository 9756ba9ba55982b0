/*
 * Opens its own X connection, makes a tiny unmapped window the owner of the tray selection, reads
 * back whether that worked, and then sends a MANAGER message so that clients already waiting for a
 * tray learn of it.
 */
#include "support/xvfb/XEmbedTrayManager.h"

#include <X11/Xlib.h>

namespace oskavel {

XEmbedTrayManager::XEmbedTrayManager(const std::string& displayName)
    : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr) {
    return;
  }
  Window root = DefaultRootWindow(display_);
  window_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
  XSetSelectionOwner(display_, selection, window_, CurrentTime);
  // XSetSelectionOwner returns no useful result, so the server is asked who owns the selection
  // now.
  owning_ = XGetSelectionOwner(display_, selection) == window_;

  XEvent announcement{};
  announcement.xclient.type = ClientMessage;
  announcement.xclient.window = root;
  announcement.xclient.message_type = XInternAtom(display_, "MANAGER", False);
  announcement.xclient.format = 32;
  announcement.xclient.data.l[0] = CurrentTime;
  announcement.xclient.data.l[1] = static_cast<long>(selection);
  announcement.xclient.data.l[2] = static_cast<long>(window_);
  XSendEvent(display_, root, False, StructureNotifyMask, &announcement);
  // Xlib buffers requests; the sync sends them and waits until the server has handled them.
  XSync(display_, False);
}

XEmbedTrayManager::~XEmbedTrayManager() {
  if (display_ != nullptr) {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

}  // namespace oskavel

/*
 * Plays the tray's side of the X11 system tray protocol on a connection of its own. The
 * constructor creates the windows, takes the tray selection and announces it; after that `pump()`
 * must be called again and again to answer dock requests, and the destructor gives the icons back.
 * When the display cannot be opened, `display_` stays null, `pump()` does nothing and
 * `descriptor()` returns -1.
 */
#include "support/xvfb/XEmbedTrayManager.h"

#include <X11/Xlib.h>

namespace oskavel {

namespace {
constexpr long requestDock = 0;     // SYSTEM_TRAY_REQUEST_DOCK
constexpr long embeddedNotify = 0;  // XEMBED_EMBEDDED_NOTIFY
}  // namespace

XEmbedTrayManager::XEmbedTrayManager(const std::string& displayName,
                                     std::optional<uint32_t> panelRgb)
    : display_(XOpenDisplay(displayName.c_str())) {
  if (display_ == nullptr) {
    return;
  }
  Window root = DefaultRootWindow(display_);
  // This window is never mapped: it is there to own the selection and to be the address for dock
  // requests.
  window_ = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  opcode_ = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
  xembed_ = XInternAtom(display_, "_XEMBED", False);
  if (panelRgb) {
    XColor color{};
    // X colours have 16 bits a channel; multiplying by 257 spreads 8 bits over the full range, so
    // 0xff becomes 0xffff and 0x80 becomes 0x8080.
    color.red = static_cast<unsigned short>(((*panelRgb >> 16) & 0xff) * 257);
    color.green = static_cast<unsigned short>(((*panelRgb >> 8) & 0xff) * 257);
    color.blue = static_cast<unsigned short>((*panelRgb & 0xff) * 257);
    XAllocColor(display_, DefaultColormap(display_, DefaultScreen(display_)), &color);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = color.pixel;
    // Keeps a window manager from moving or framing the panel, so it stays at `panelX`, `panelY`.
    attributes.override_redirect = True;
    panel_ =
        XCreateWindow(display_, root, panelX, panelY, panelWidth, panelHeight, 0, CopyFromParent,
                      InputOutput, nullptr, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(display_, panel_);
  }
  Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
  XSetSelectionOwner(display_, selection, window_, CurrentTime);
  // Setting the owner reports no result, so the owner is read back.
  owning_ = XGetSelectionOwner(display_, selection) == window_;

  // Clients already waiting for a tray learn of it from this message, so it follows the change of
  // owner.
  XEvent announcement{};
  announcement.xclient.type = ClientMessage;
  announcement.xclient.window = root;
  announcement.xclient.message_type = XInternAtom(display_, "MANAGER", False);
  announcement.xclient.format = 32;
  announcement.xclient.data.l[0] = CurrentTime;
  announcement.xclient.data.l[1] = static_cast<long>(selection);
  announcement.xclient.data.l[2] = static_cast<long>(window_);
  XSendEvent(display_, root, False, StructureNotifyMask, &announcement);
  XSync(display_, False);
}

XEmbedTrayManager::~XEmbedTrayManager() {
  if (display_ != nullptr) {
    if (panel_ != 0) {
      // The icons go back to the root, as a tray that ends hands them back.
      for (unsigned long icon : docked_) {
        XUnmapWindow(display_, icon);
        XReparentWindow(display_, icon, DefaultRootWindow(display_), 0, 0);
      }
      // Destroying a window destroys its children too, so the icons have to be out of the panel by
      // now.
      XDestroyWindow(display_, panel_);
    }
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
}

int XEmbedTrayManager::descriptor() const {
  return display_ == nullptr ? -1 : ConnectionNumber(display_);
}

void XEmbedTrayManager::pump() {
  if (display_ == nullptr) {
    return;
  }
  // `XPending()` does not block, and `XNextEvent()` is called only when an event is there, so the
  // loop ends once the queue is empty.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Without a panel, events are still taken off the queue but dropped.
    if (panel_ == 0 || event.type != ClientMessage || event.xclient.message_type != opcode_ ||
        event.xclient.data.l[1] != requestDock) {
      continue;
    }
    const auto icon = static_cast<Window>(event.xclient.data.l[2]);
    // Icons line up from the left with gaps of 4: the first at x 4, the second at 30, the third at
    // 56, each at y (32 - 22) / 2 = 5.
    const int x = 4 + static_cast<int>(docked_.size()) * (iconSize + 4);
    XReparentWindow(display_, icon, panel_, x, (panelHeight - iconSize) / 2);
    XResizeWindow(display_, icon, iconSize, iconSize);
    XMapWindow(display_, icon);
    XEvent notify{};
    notify.xclient.type = ClientMessage;
    notify.xclient.window = icon;
    notify.xclient.message_type = xembed_;
    notify.xclient.format = 32;
    notify.xclient.data.l[0] = CurrentTime;
    notify.xclient.data.l[1] = embeddedNotify;
    // Tells the icon which window now embeds it.
    notify.xclient.data.l[3] = static_cast<long>(panel_);
    XSendEvent(display_, icon, False, NoEventMask, &notify);
    docked_.push_back(icon);
  }
  XFlush(display_);
}

}  // namespace oskavel

#include "platform/linux/XEmbedTrayWatch.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <cstdlib>

namespace oskavel {

namespace {

uint32_t internAtom(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
      nullptr);
  if (reply == nullptr) {
    return 0;
  }
  uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

std::unique_ptr<XEmbedTrayWatch> XEmbedTrayWatch::open(const std::string& displayName) {
  int screen = 0;
  xcb_connection_t* connection =
      xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<XEmbedTrayWatch>(new XEmbedTrayWatch(connection, screen));
}

XEmbedTrayWatch::XEmbedTrayWatch(xcb_connection_t* connection, int screen)
    : connection_(connection) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screen && screens.rem > 0; ++i) {
    xcb_screen_next(&screens);
  }
  root_ = screens.data != nullptr ? screens.data->root : 0;
  selection_ = internAtom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screen));
  manager_ = internAtom(connection_, "MANAGER");
  // A new tray's MANAGER message goes to the root window with this mask.
  const uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);
  refreshOwner();
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
  readEvents();
}

XEmbedTrayWatch::~XEmbedTrayWatch() {
  notifier_.reset();
  xcb_disconnect(connection_);
}

uint32_t XEmbedTrayWatch::currentOwner() {
  uint32_t owner = 0;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
      connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
  if (reply != nullptr) {
    owner = reply->owner;
    std::free(reply);
  }
  return owner;
}

void XEmbedTrayWatch::refreshOwner() {
  uint32_t owner = currentOwner();
  while (owner != 0 && owner != watched_) {
    // Its going away is told by its destruction. Asking again after choosing the
    // event makes sure the server took the choice while the window still stood; a
    // window gone meanwhile answers with an error (an event, passed over).
    const uint32_t ownerEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, owner, XCB_CW_EVENT_MASK, &ownerEvents);
    watched_ = owner;
    owner = currentOwner();
  }
  const bool changed = owner != owner_;
  owner_ = owner;
  if (changed && onChange) {
    onChange();
  }
}

void XEmbedTrayWatch::readEvents() {
  // Waiting for a reply can leave events in xcb's queue with none on the socket:
  // after each refresh the queue is read again.
  for (bool ownerMayHaveChanged = true; ownerMayHaveChanged;) {
    ownerMayHaveChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      const uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        ownerMayHaveChanged |= message->type == manager_ && message->data.data32[1] == selection_;
      } else if (type == XCB_DESTROY_NOTIFY) {
        ownerMayHaveChanged |=
            reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_;
      }
      std::free(event);
    }
    if (xcb_connection_has_error(connection_) != 0) {
      notifier_->setEnabled(false);  // the display is gone: nothing more will come
      if (owner_ != 0) {
        owner_ = 0;
        if (onChange) {
          onChange();
        }
      }
      return;
    }
    if (ownerMayHaveChanged) {
      refreshOwner();
    }
  }
}

}  // namespace oskavel

/*
 * Keeps one service announced through Avahi while the daemon comes, goes or changes its host name.
 * advertise() stores the request and starts the poll thread and client if needed; clientChanged()
 * registers the service once the daemon runs, and groupChanged() reports the outcome or picks
 * another name. The request fields are shared between the caller and Avahi's thread, so they are
 * touched only under the poll lock or on that thread. `wanted_` and an empty `group_` together
 * mean that a registration is still due.
 */
#include "platform/linux/AvahiServiceAdvertiser.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

namespace oskavel {

namespace {

std::string describe(int error) {
  return avahi_strerror(error);
}

}  // namespace

AvahiServiceAdvertiser::~AvahiServiceAdvertiser() {
  if (!poll_) {
    return;
  }
  // Once the thread has ended no callback can run, so the rest needs no lock. The group goes
  // before its client, because freeing a client also frees its groups, and the poll object goes
  // last because the client uses it.
  avahi_threaded_poll_stop(poll_);  // joins Avahi's thread
  if (group_) {
    avahi_entry_group_free(group_);
  }
  if (client_) {
    avahi_client_free(client_);
  }
  avahi_threaded_poll_free(poll_);
}

void AvahiServiceAdvertiser::advertise(const std::string& name, const std::string& type,
                                       uint16_t port, Handler handler) {
  if (!poll_) {
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
      handler(State::failed, describe(AVAHI_ERR_NO_MEMORY));
      return;
    }
    if (avahi_threaded_poll_start(poll_) < 0) {
      avahi_threaded_poll_free(poll_);
      // Back to null, so that the next advertise() starts over with a new poll object.
      poll_ = nullptr;
      handler(State::failed, describe(AVAHI_ERR_FAILURE));
      return;
    }
  }
  avahi_threaded_poll_lock(poll_);
  name_ = name;
  type_ = type;
  port_ = port;
  handler_ = std::move(handler);
  // Forgets the last report, so the new handler hears the first state even if it equals the one
  // before.
  reported_.reset();
  wanted_ = true;
  if (!client_) {
    connectClient();
  } else {
    // The old group carries the previous name, type and port. If the daemon is not running yet,
    // clientChanged() registers the new request later.
    dropGroup();
    if (avahi_client_get_state(client_) == AVAHI_CLIENT_S_RUNNING) {
      register_();
    }
  }
  avahi_threaded_poll_unlock(poll_);
}

void AvahiServiceAdvertiser::withdraw() {
  if (!poll_) {
    return;
  }
  avahi_threaded_poll_lock(poll_);
  // The client stays connected; with this flag off, a daemon that comes back does not bring the
  // service back.
  wanted_ = false;
  handler_ = nullptr;
  dropGroup();
  avahi_threaded_poll_unlock(poll_);
}

void AvahiServiceAdvertiser::connectClient() {
  int error = 0;
  // Without the daemon the client does not fail but waits for it to appear.
  AvahiClient* client = avahi_client_new(
      avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL,
      [](AvahiClient* c, AvahiClientState state, void* self) { clientChanged(c, state, self); },
      this, &error);
  if (!client) {
    report(State::failed, describe(error));
    return;
  }
  client_ = client;
}

void AvahiServiceAdvertiser::clientChanged(AvahiClient* client, int state, void* self) {
  auto* me = static_cast<AvahiServiceAdvertiser*>(self);
  me->client_ = client;  // the first call can come before avahi_client_new returns
  switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
      // An existing group means that the service is already registered or under way.
      if (me->wanted_ && !me->group_) {
        me->register_();
      }
      break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
      // The host name changes; announce again once the daemon runs.
      me->dropGroup();
      break;
    case AVAHI_CLIENT_CONNECTING:
      me->report(State::failed, describe(AVAHI_ERR_NO_DAEMON));
      break;
    case AVAHI_CLIENT_FAILURE: {
      const int error = avahi_client_errno(client);
      // The group must go while its client still exists, and the error was read above because the
      // client may be freed below.
      me->dropGroup();
      me->report(State::failed, describe(error));
      if (error == AVAHI_ERR_DISCONNECTED) {
        // The daemon went away: wait for it to come back.
        avahi_client_free(client);
        me->client_ = nullptr;
        // The new client usually reports that there is no daemon; report() drops that as a second
        // failure in a row, and the handler is next called when the service is established.
        me->connectClient();
      }
      break;
    }
    default:
      break;
  }
}

void AvahiServiceAdvertiser::register_() {
  if (!group_) {
    group_ = avahi_entry_group_new(
        client_,
        [](AvahiEntryGroup* g, AvahiEntryGroupState state, void* self) {
          groupChanged(g, state, self);
        },
        this);
    if (!group_) {
      report(State::failed, describe(avahi_client_errno(client_)));
      return;
    }
  }
  // A collision here is with a service on this computer and is known at once. Each try takes the
  // next name, such as "Desk", "Desk #2", "Desk #3", and after ten the collision is reported.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int result = avahi_entry_group_add_service(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
        name_.c_str(), type_.c_str(), nullptr, nullptr, port_, nullptr);
    if (result == AVAHI_ERR_COLLISION) {
      useAlternativeName();
      continue;
    }
    if (result < 0) {
      report(State::failed, describe(result));
      return;
    }
    // Success only means that the announcement has begun; established arrives later through
    // groupChanged().
    if (const int committed = avahi_entry_group_commit(group_); committed < 0) {
      report(State::failed, describe(committed));
    }
    return;
  }
  report(State::failed, describe(AVAHI_ERR_COLLISION));
}

void AvahiServiceAdvertiser::groupChanged(AvahiEntryGroup* group, int state, void* self) {
  auto* me = static_cast<AvahiServiceAdvertiser*>(self);
  switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
      me->report(State::established, {});
      break;
    case AVAHI_ENTRY_GROUP_COLLISION:
      // Another computer on the network has the name: take the next free one.
      me->useAlternativeName();
      // Empties the group but keeps it, so register_() fills the same one again under the new
      // name.
      avahi_entry_group_reset(group);
      me->register_();
      break;
    case AVAHI_ENTRY_GROUP_FAILURE:
      me->report(State::failed, describe(avahi_client_errno(avahi_entry_group_get_client(group))));
      break;
    default:
      break;
  }
}

void AvahiServiceAdvertiser::useAlternativeName() {
  if (char* alternative = avahi_alternative_service_name(name_.c_str())) {
    // The new name replaces the requested one and is used for later registrations until
    // advertise() is called again.
    name_ = alternative;
    avahi_free(alternative);
  }
}

void AvahiServiceAdvertiser::dropGroup() {
  if (group_) {
    avahi_entry_group_free(group_);
    group_ = nullptr;
  }
}

void AvahiServiceAdvertiser::report(State state, const std::string& error) {
  if (!handler_ || reported_ == state) {
    return;  // one call per change
  }
  // Stored before the call. The handler runs on Avahi's thread or with its lock held, so it should
  // be brief and not call back into this object.
  reported_ = state;
  handler_(state, error);
}

}  // namespace oskavel

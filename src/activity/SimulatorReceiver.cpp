/*
 * Takes simulated activity from the notification bus, checks it and passes it to the activity hub.
 * start() registers the handlers for ping, record and insert, and each goes through a guard that
 * drops calls once the receiver is gone. A record is forced into range and refused while a chair
 * runs; an inserted session is decoded, then taken whole or dropped without a reply. The hub's log
 * supplies the last serial and the sessions that a new one must not overlap.
 */
#include "activity/SimulatorReceiver.h"

#include <algorithm>
#include <cmath>

#include "activity/Activity.h"
#include "activity/RandomID.h"
#include "activity/SessionLog.h"
#include "activity/SyncWire.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

constexpr double longestSession = 21600;  // six hours
constexpr double futureAllowance = 60;

// A numeric value of the user information; anything else (missing, text) reads as 0,
// and so does NaN, which no clamp would turn into a usable figure.
double number(const NotificationInfo& info, const char* key) {
  auto it = info.find(key);
  if (it == info.end()) {
    return 0;
  }
  double value = 0;
  if (const auto* d = std::get_if<double>(&it->second)) {
    value = *d;
  } else if (const auto* i = std::get_if<int64_t>(&it->second)) {
    value = static_cast<double>(*i);
  } else if (const auto* b = std::get_if<bool>(&it->second)) {
    value = *b ? 1 : 0;
  }
  // Infinity passes through here; the clamps in onRecord cut it to their limits.
  return std::isnan(value) ? 0 : value;
}

bool emptySerial(const std::optional<std::string>& serial) {
  return !serial || serial->empty();
}

}  // namespace

SimulatorReceiver::SimulatorReceiver(Activity& hub, NotificationBus& bus, const Defaults& defaults,
                                     Hooks hooks)
    : hub_(hub), bus_(bus), defaults_(defaults), hooks_(std::move(hooks)) {}

SimulatorReceiver::~SimulatorReceiver() {
  *alive_ = false;
}

bool SimulatorReceiver::enabled(const Defaults& defaults) {
  return Preferences::simulatorEnabled.read(defaults);
}

void SimulatorReceiver::start() {
  // started_ stays false while the preference is off, so a later call can still succeed; once set,
  // it prevents a second registration.
  if (!enabled(defaults_) || started_) {
    return;
  }
  started_ = true;
  // The bus may outlive the hook; a handler that finds it gone does nothing.
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive](auto handler) {
    return [alive, handler](const std::optional<NotificationInfo>& info) {
      if (auto a = alive.lock(); a && *a) {
        handler(info);
      }
    };
  };
  bus_.observe(ping, guard([this](const std::optional<NotificationInfo>&) { answerPing(); }));
  bus_.observe(record, guard([this](const std::optional<NotificationInfo>& i) { onRecord(i); }));
  bus_.observe(insert, guard([this](const std::optional<NotificationInfo>& i) { onInsert(i); }));
  answerPing();
}

bool SimulatorReceiver::chairIsRunning() const {
  return hooks_.chairIsRunning && hooks_.chairIsRunning();
}

void SimulatorReceiver::answerPing() {
  bus_.post(pong, {{"chairLive", int64_t{chairIsRunning() ? 1 : 0}}});
}

void SimulatorReceiver::onRecord(const std::optional<NotificationInfo>& info) {
  if (!info || chairIsRunning()) {
    return;  // a live chair has precedence over simulated records
  }
  const double connected = std::clamp(number(*info, "connected"), 0.0, 60.0);
  if (!(connected > 0)) {
    return;
  }
  // connected is above 0 here, which keeps the bounds in the order std::clamp requires. With 75
  // connected and 70 active seconds sent, both become 60.
  const double active = std::clamp(number(*info, "active"), 0.0, connected);
  // Clamping first keeps the cast in range: 12.9 steps give 12, and infinity gives 300.
  const auto steps =
      static_cast<int64_t>(std::trunc(std::clamp(number(*info, "steps"), 0.0, 300.0)));
  const double meters = std::clamp(number(*info, "meters"), 0.0, 300.0);
  // Continue the last session when it ended recently enough.
  std::optional<std::string> serial;
  if (auto last = hub_.log().last()) {
    serial = last->serial;
  }
  hub_.recordSimulated(connected, active, steps, meters, serial, hooks_.clock());
}

void SimulatorReceiver::onInsert(const std::optional<NotificationInfo>& info) {
  if (!info) {
    return;
  }
  auto it = info->find("session");
  if (it == info->end()) {
    return;
  }
  const auto* text = std::get_if<std::string>(&it->second);
  if (!text) {
    return;
  }
  auto session = SyncWire::decode<ChairSession>(*text);
  if (!session) {
    return;
  }
  const Date now = hooks_.clock();
  // A session of no length is refused, while one of exactly six hours, or ending up to 60 seconds
  // ahead of the clock, passes.
  if (!(session->end > session->start) || session->end > now + futureAllowance ||
      session->duration() > longestSession) {
    return;
  }
  for (const auto& stored : hub_.log().sessions(session->start, session->end)) {
    // With 10:00 to 11:00 stored, a session from 11:00 is accepted and one from 10:59 is refused.
    if (stored.end > session->start && stored.start < session->end) {
      return;  // overlaps; sessions that only touch are fine
    }
  }
  // The identifier and estimator sent along are replaced, so they never reach the log.
  session->id = makeRandomUUID();
  session->estimator = hub_.estimatorID();
  if (emptySerial(session->serial)) {
    auto last = hub_.log().last();
    session->serial = last ? last->serial : std::nullopt;
  }
  hub_.insertSimulated(std::move(*session));
  // Both hooks run only after the session went to the hub, so a refused one triggers neither; an
  // unset hook is skipped.
  if (hooks_.syncChanged) {
    hooks_.syncChanged();
  }
  if (hooks_.refreshAccount) {
    hooks_.refreshAccount();
  }
}

}  // namespace oskavel

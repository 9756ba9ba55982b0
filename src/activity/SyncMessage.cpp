/*
 * Maps the sync message record to JSON and back. The two members hand over to SyncWire, while
 * to_json and from_json are the conversion functions the JSON library finds by argument type. Both
 * list the fields by hand under the same keys, so a new field needs a line in each, or it is lost
 * in one direction.
 */
#include "activity/SyncMessage.h"

#include "activity/SyncWire.h"

namespace oskavel {

std::optional<std::string> SyncMessage::encoded() const {
  return SyncWire::encode(*this);
}

// The result owns its strings, so the bytes need not outlive the call.
std::optional<SyncMessage> SyncMessage::decode(std::string_view bytes) {
  return SyncWire::decode<SyncMessage>(bytes);
}

void to_json(Json& json, const SyncMessage& m) {
  // Starts from a fresh object, so nothing the target held before remains in the message.
  json = Json::object();
  json["type"] = m.type;
  SyncWire::putOptional(json, "device", m.device);
  SyncWire::putOptional(json, "deviceID", m.deviceID);
  SyncWire::putOptional(json, "token", m.token);
  SyncWire::putOptional(json, "code", m.code);
  SyncWire::putOptional(json, "mac", m.mac);
  SyncWire::putOptional(json, "install", m.install);
  SyncWire::putOptional(json, "paired", m.paired);
  SyncWire::putOptional(json, "version", m.version);
  SyncWire::putOptional(json, "estimator", m.estimator);
  SyncWire::putOptional(json, "since", m.since);
  SyncWire::putOptional(json, "stride", m.stride);
  SyncWire::putOptional(json, "active", m.active);
  SyncWire::putOptional(json, "seq", m.seq);
  SyncWire::putOptional(json, "more", m.more);
  SyncWire::putOptional(json, "sessions", m.sessions);
  SyncWire::putOptional(json, "error", m.error);
}

void from_json(const Json& json, SyncMessage& m) {
  StrictJson::object(json);
  m.type = StrictJson::text(json, "type");
  m.device = StrictJson::optionalText(json, "device");
  m.deviceID = StrictJson::optionalText(json, "deviceID");
  m.token = StrictJson::optionalText(json, "token");
  m.code = StrictJson::optionalText(json, "code");
  m.mac = StrictJson::optionalText(json, "mac");
  m.install = StrictJson::optionalText(json, "install");
  m.paired = StrictJson::optionalBoolean(json, "paired");
  m.version = StrictJson::optionalInteger(json, "version");
  m.estimator = StrictJson::optionalText(json, "estimator");
  m.since = StrictJson::optionalInteger(json, "since");
  m.stride = StrictJson::optionalNumber(json, "stride");
  m.active = StrictJson::optionalBoolean(json, "active");
  m.seq = StrictJson::optionalInteger(json, "seq");
  m.more = StrictJson::optionalBoolean(json, "more");
  // The other fields are assigned in any case, but this one only when the key is there; without
  // the reset, a reused message would keep its old sessions. An absent list stays unset, while an
  // empty array gives an empty vector.
  m.sessions.reset();
  if (const Json* sessions = StrictJson::optionalField(json, "sessions")) {
    // Each element goes through the conversion of ChairSession itself, so its rules apply here
    // too.
    m.sessions = StrictJson::array(*sessions).get<std::vector<ChairSession>>();
  }
  m.error = StrictJson::optionalText(json, "error");
}

}  // namespace oskavel

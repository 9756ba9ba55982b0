#include "activity/SyncMessage.h"

#include "activity/SyncWire.h"

namespace oskavel {

std::optional<std::string> SyncMessage::encoded() const {
  return SyncWire::encode(*this);
}

std::optional<SyncMessage> SyncMessage::decode(std::string_view bytes) {
  return SyncWire::decode<SyncMessage>(bytes);
}

void to_json(Json& json, const SyncMessage& m) {
  json = Json::object();
  json["type"] = m.type;
  JsonFields::putOptional(json, "device", m.device);
  JsonFields::putOptional(json, "deviceID", m.deviceID);
  JsonFields::putOptional(json, "token", m.token);
  JsonFields::putOptional(json, "code", m.code);
  JsonFields::putOptional(json, "mac", m.mac);
  JsonFields::putOptional(json, "install", m.install);
  JsonFields::putOptional(json, "paired", m.paired);
  JsonFields::putOptional(json, "version", m.version);
  JsonFields::putOptional(json, "estimator", m.estimator);
  JsonFields::putOptional(json, "since", m.since);
  JsonFields::putOptional(json, "stride", m.stride);
  JsonFields::putOptional(json, "active", m.active);
  JsonFields::putOptional(json, "seq", m.seq);
  JsonFields::putOptional(json, "more", m.more);
  JsonFields::putOptional(json, "sessions", m.sessions);
  JsonFields::putOptional(json, "error", m.error);
}

void from_json(const Json& json, SyncMessage& m) {
  JsonFields::object(json);
  m.type = JsonFields::text(json, "type");
  m.device = JsonFields::optionalText(json, "device");
  m.deviceID = JsonFields::optionalText(json, "deviceID");
  m.token = JsonFields::optionalText(json, "token");
  m.code = JsonFields::optionalText(json, "code");
  m.mac = JsonFields::optionalText(json, "mac");
  m.install = JsonFields::optionalText(json, "install");
  m.paired = JsonFields::optionalBoolean(json, "paired");
  m.version = JsonFields::optionalInteger(json, "version");
  m.estimator = JsonFields::optionalText(json, "estimator");
  m.since = JsonFields::optionalInteger(json, "since");
  m.stride = JsonFields::optionalNumber(json, "stride");
  m.active = JsonFields::optionalBoolean(json, "active");
  m.seq = JsonFields::optionalInteger(json, "seq");
  m.more = JsonFields::optionalBoolean(json, "more");
  m.sessions.reset();
  if (auto it = json.find("sessions"); it != json.end() && !it->is_null()) {
    if (!it->is_array()) {
      throw JsonFields::Error("wrong type for key sessions");
    }
    m.sessions = it->get<std::vector<ChairSession>>();
  }
  m.error = JsonFields::optionalText(json, "error");
}

}  // namespace oskavel

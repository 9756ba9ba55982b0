#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "activity/ChairSession.h"
#include "activity/SyncWire.h"

namespace oskavel {

// The one message record of the phone sync protocol. Every field but `type` is
// optional; a message built for sending carries only the fields of its type.
struct SyncMessage {
  std::string type;
  std::optional<std::string> device;
  std::optional<std::string> deviceID;
  std::optional<std::string> token;
  std::optional<std::string> code;
  std::optional<std::string> mac;
  std::optional<std::string> install;
  std::optional<bool> paired;
  std::optional<int64_t> version;
  std::optional<std::string> estimator;
  std::optional<int64_t> since;
  std::optional<double> stride;
  std::optional<bool> active;
  std::optional<int64_t> seq;
  std::optional<bool> more;
  std::optional<std::vector<ChairSession>> sessions;
  std::optional<std::string> error;

  SyncMessage() = default;
  explicit SyncMessage(std::string messageType) : type(std::move(messageType)) {}

  // JSON text (UTF-8); none when the message cannot be encoded.
  std::optional<std::string> encoded() const;
  // None when the bytes are not one readable message object.
  static std::optional<SyncMessage> decode(std::string_view bytes);

  friend bool operator==(const SyncMessage&, const SyncMessage&) = default;
};

void to_json(Json& json, const SyncMessage& message);
void from_json(const Json& json, SyncMessage& message);

}  // namespace oskavel

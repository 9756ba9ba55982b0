#pragma once

#include <string>
#include <utility>
#include <variant>

#include "chair/protocol/OskavelID.h"
#include "engine/core/OskavelFrame.h"

namespace oskavel {

// One thing the parser found in the chair's stream.
struct OskavelEvent {
  // A text line or an authenticated text message, trimmed.
  struct Info {
    std::string text;
    bool operator==(const Info&) const = default;
  };
  // A strong frame while no key pair is held, or an authenticated one holding
  // neither a pose nor any text.
  struct EncryptedNoKey {
    bool operator==(const EncryptedNoKey&) const = default;
  };
  // A strong frame whose authentication code does not match KEY2.
  struct MacFailed {
    bool operator==(const MacFailed&) const = default;
  };

  // In the order of the cases: frame, id, info, encryptedNoKey, macFailed.
  using Value = std::variant<OskavelFrame, OskavelID, Info, EncryptedNoKey, MacFailed>;
  Value value;

  static OskavelEvent frame(OskavelFrame frame) { return {std::move(frame)}; }
  static OskavelEvent id(OskavelID id) { return {std::move(id)}; }
  static OskavelEvent info(std::string text) { return {Info{std::move(text)}}; }
  static OskavelEvent encryptedNoKey() { return {EncryptedNoKey{}}; }
  static OskavelEvent macFailed() { return {MacFailed{}}; }

  const OskavelFrame* asFrame() const { return std::get_if<OskavelFrame>(&value); }
  const OskavelID* asID() const { return std::get_if<OskavelID>(&value); }
  const std::string* asInfo() const {
    auto* info = std::get_if<Info>(&value);
    return info ? &info->text : nullptr;
  }
  bool isEncryptedNoKey() const { return std::holds_alternative<EncryptedNoKey>(value); }
  bool isMacFailed() const { return std::holds_alternative<MacFailed>(value); }

  bool operator==(const OskavelEvent&) const = default;
};

}  // namespace oskavel

#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace oskavel {

// Strict readers for the account records: a required key that is missing or of
// another kind fails the decoding, as does an optional key of the wrong kind.
// nlohmann's own get<>() would turn true into 1 or 2.5 into 2, which the backend's
// rows must not do silently.
namespace accountjson {

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const nlohmann::json& field(const nlohmann::json& object, const char* key);
// Missing or null: none.
const nlohmann::json* optionalField(const nlohmann::json& object, const char* key);

std::string text(const nlohmann::json& object, const char* key);
std::optional<std::string> optionalText(const nlohmann::json& object, const char* key);
// A whole number; a fractional or out-of-range number or a Boolean fails.
int64_t integer(const nlohmann::json& object, const char* key);
std::optional<int64_t> optionalInteger(const nlohmann::json& object, const char* key);
bool boolean(const nlohmann::json& object, const char* key);
double number(const nlohmann::json& object, const char* key);

}  // namespace accountjson
}  // namespace oskavel

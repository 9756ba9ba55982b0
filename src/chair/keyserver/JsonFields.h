#pragma once

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace oskavel::json_fields {

// Strict field reads for replies from outside: a missing field or one of another kind
// throws nlohmann::json::exception, so the whole reply counts as undecodable instead
// of being bent into shape (1.5 is no integer, "1" no number).

inline const nlohmann::json& field(const nlohmann::json& object, const char* key) {
  return object.at(key);  // throws out_of_range when missing, type_error when not an object
}

inline std::string text(const nlohmann::json& value) {
  if (!value.is_string()) {
    throw nlohmann::json::type_error::create(302, "expected a text", &value);
  }
  return value.get<std::string>();
}

inline int64_t integer(const nlohmann::json& value) {
  if (value.is_number_integer()) {
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    // A whole number written with a fraction part (3.0) is still that integer.
    double d = value.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) {
      return static_cast<int64_t>(d);
    }
  }
  throw nlohmann::json::type_error::create(302, "expected an integer", &value);
}

inline double number(const nlohmann::json& value) {
  if (!value.is_number()) {
    throw nlohmann::json::type_error::create(302, "expected a number", &value);
  }
  return value.get<double>();
}

inline bool truth(const nlohmann::json& value) {
  if (!value.is_boolean()) {
    throw nlohmann::json::type_error::create(302, "expected a truth value", &value);
  }
  return value.get<bool>();
}

// An optional field: none when missing or null, else read by `read`.
template <class Read>
auto optional(const nlohmann::json& object, const char* key, Read read)
    -> std::optional<decltype(read(object))> {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return std::nullopt;
  }
  return read(*it);
}

}  // namespace oskavel::json_fields

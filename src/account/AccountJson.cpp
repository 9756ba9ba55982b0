/*
 * Reads typed values out of JSON objects and throws DecodeError, with the quoted key in its text,
 * on a mismatch. The readers get their value through field or optionalField, which differ on null:
 * field hands it on, so a required text of null fails as "not text", while optionalField turns it
 * into none.
 */
#include "account/AccountJson.h"

#include <cmath>
#include <limits>

namespace oskavel::accountjson {

namespace {

// Being noreturn lets wholeNumber end in a call to it without a return value.
[[noreturn]] void fail(const char* key, const char* what) {
  throw DecodeError(std::string("\"") + key + "\": " + what);
}

int64_t wholeNumber(const nlohmann::json& value, const char* key) {
  if (value.is_number_integer()) {
    // get<int64_t>() converts without a range check: 9223372036854775808, held unsigned, would
    // come out as the lowest negative number.
    if (value.is_number_unsigned() &&
        value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      fail(key, "number out of range");
    }
    return value.get<int64_t>();
  }
  if (value.is_number_float()) {
    // A number written as 3.0 is a float and gives 3; 2.5 differs from its truncation and fails.
    const double d = value.get<double>();
    // 2^63 is the first double past int64_t's range.
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 &&
        d < 9223372036854775808.0) {
      return static_cast<int64_t>(d);
    }
  }
  fail(key, "not a whole number");
}

}  // namespace

const nlohmann::json& field(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    fail(key, "not in an object");
  }
  auto it = object.find(key);
  if (it == object.end()) {
    fail(key, "missing");
  }
  // The reference points into the object, so the caller must keep that alive while using it.
  return *it;
}

const nlohmann::json* optionalField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) {
    fail(key, "not in an object");
  }
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return nullptr;
  }
  return &*it;
}

std::string text(const nlohmann::json& object, const char* key) {
  const auto& value = field(object, key);
  if (!value.is_string()) {
    fail(key, "not text");
  }
  return value.get<std::string>();
}

std::optional<std::string> optionalText(const nlohmann::json& object, const char* key) {
  const auto* value = optionalField(object, key);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    fail(key, "not text");
  }
  return value->get<std::string>();
}

int64_t integer(const nlohmann::json& object, const char* key) {
  return wholeNumber(field(object, key), key);
}

std::optional<int64_t> optionalInteger(const nlohmann::json& object, const char* key) {
  const auto* value = optionalField(object, key);
  if (!value) {
    return std::nullopt;
  }
  return wholeNumber(*value, key);
}

bool boolean(const nlohmann::json& object, const char* key) {
  const auto& value = field(object, key);
  if (!value.is_boolean()) {
    fail(key, "not a Boolean");
  }
  return value.get<bool>();
}

double number(const nlohmann::json& object, const char* key) {
  const auto& value = field(object, key);
  // Whole numbers pass too: 5 gives 5.0.
  if (!value.is_number()) {
    fail(key, "not a number");
  }
  return value.get<double>();
}

}  // namespace oskavel::accountjson

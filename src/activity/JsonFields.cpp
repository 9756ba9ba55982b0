/*
 * Reads typed values out of JSON objects and throws an error, with the key where there is one,
 * when a value does not fit. Each public reader first looks the key up, then passes the value to
 * one type check. Required and optional readers share those checks and differ only in what a
 * missing or null value does: the first throw, the second return empty.
 */
#include "activity/JsonFields.h"

#include <cmath>
#include <limits>

namespace oskavel {

namespace {

// Missing and null both come back as a null pointer, so callers need a single test. The pointer
// leads into the given object and lasts only as long as that element does.
const Json* find(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return nullptr;
  }
  return &*it;
}

const Json& required(const Json& object, const char* key) {
  const Json* value = find(object, key);
  if (!value) {
    throw JsonFields::Error(std::string("missing key ") + key);
  }
  return *value;
}

[[noreturn]] void wrongType(const char* key) {
  throw JsonFields::Error(std::string("wrong type for key ") + key);
}

// Accepts whatever stands for a whole number within the int64_t range: 3 and 3.0 both give 3,
// while 3.5 is refused.
int64_t asInteger(const Json& value, const char* key) {
  // The library's integer test is also true for unsigned values, which need the range check below,
  // so they are excluded here.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<int64_t>();
  }
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      wrongType(key);
    }
    return static_cast<int64_t>(u);
  }
  if (value.is_number_float()) {
    // A whole number written with a fraction part still reads as that integer.
    const double d = value.get<double>();
    // The upper bound is exclusive because 2^63 is exact as a double but one more than int64_t can
    // hold; the lower bound, -2^63, does fit. Casting a value outside this range would be
    // undefined behaviour.
    if (std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18) {
      return static_cast<int64_t>(d);
    }
  }
  wrongType(key);
}

// Whole numbers are accepted too, so 5 reads as 5.0; integers beyond 2^53 may be rounded.
double asNumber(const Json& value, const char* key) {
  if (!value.is_number()) {
    wrongType(key);
  }
  return value.get<double>();
}

std::string asText(const Json& value, const char* key) {
  if (!value.is_string()) {
    wrongType(key);
  }
  return value.get<std::string>();
}

bool asBoolean(const Json& value, const char* key) {
  if (!value.is_boolean()) {
    wrongType(key);
  }
  return value.get<bool>();
}

}  // namespace

const Json& JsonFields::object(const Json& value) {
  if (!value.is_object()) {
    throw Error("not an object");
  }
  return value;
}

// Returns a reference into the given object, not a copy, so the object must outlive its use.
const Json& JsonFields::array(const Json& object, const char* key) {
  const Json& value = required(object, key);
  if (!value.is_array()) {
    wrongType(key);
  }
  return value;
}

int64_t JsonFields::integer(const Json& object, const char* key) {
  return asInteger(required(object, key), key);
}

double JsonFields::number(const Json& object, const char* key) {
  return asNumber(required(object, key), key);
}

std::string JsonFields::text(const Json& object, const char* key) {
  return asText(required(object, key), key);
}

bool JsonFields::boolean(const Json& object, const char* key) {
  return asBoolean(required(object, key), key);
}

Date JsonFields::date(const Json& object, const char* key) {
  return Date{number(object, key)};
}

// Only absence gives an empty result. A value of the wrong type still throws, as it does in the
// other optional readers, so damaged data is not mistaken for a missing field.
std::optional<int64_t> JsonFields::optionalInteger(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value ? std::optional(asInteger(*value, key)) : std::nullopt;
}

std::optional<double> JsonFields::optionalNumber(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value ? std::optional(asNumber(*value, key)) : std::nullopt;
}

std::optional<std::string> JsonFields::optionalText(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value ? std::optional(asText(*value, key)) : std::nullopt;
}

std::optional<bool> JsonFields::optionalBoolean(const Json& object, const char* key) {
  const Json* value = find(object, key);
  return value ? std::optional(asBoolean(*value, key)) : std::nullopt;
}

std::optional<Date> JsonFields::optionalDate(const Json& object, const char* key) {
  auto seconds = optionalNumber(object, key);
  return seconds ? std::optional(Date{*seconds}) : std::nullopt;
}

}  // namespace oskavel

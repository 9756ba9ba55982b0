#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "activity/Date.h"

namespace oskavel {

using Json = nlohmann::ordered_json;

// Strict reading and checked writing of record fields, shared by every record coded
// with the sync coder. Reading: a required key that is missing or null, or any key
// whose value has the wrong JSON type, throws JsonFields::Error; an optional key that
// is missing or null is absent.
struct JsonFields {
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static const Json& object(const Json& value);
  static const Json& array(const Json& object, const char* key);

  static int64_t integer(const Json& object, const char* key);
  static double number(const Json& object, const char* key);
  static std::string text(const Json& object, const char* key);
  static bool boolean(const Json& object, const char* key);
  static Date date(const Json& object, const char* key);

  static std::optional<int64_t> optionalInteger(const Json& object, const char* key);
  static std::optional<double> optionalNumber(const Json& object, const char* key);
  static std::optional<std::string> optionalText(const Json& object, const char* key);
  static std::optional<bool> optionalBoolean(const Json& object, const char* key);
  static std::optional<Date> optionalDate(const Json& object, const char* key);

  // Sets the key only when the optional holds a value.
  template <class T>
  static void putOptional(Json& object, const char* key, const std::optional<T>& value) {
    if (value) {
      if constexpr (std::is_same_v<T, Date>) {
        object[key] = value->secondsSince1970;
      } else {
        object[key] = *value;
      }
    }
  }
};

}  // namespace oskavel

#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Date.h"
#include "base/StrictJson.h"

namespace oskavel {

using Json = nlohmann::ordered_json;

// The phone-sync constants and the one JSON coder shared by the sync messages, the
// session log file, "paired.json" and the simulator hook: keys equal the field names,
// absent optionals left out, dates as seconds since 1970. Fields are read with
// StrictJson.
struct SyncWire {
  static constexpr const char* serviceType = "_oskavel._tcp";
  static constexpr int64_t version = 1;
  static constexpr int64_t pageSize = 100;

  // Compact JSON text of a value; none when it holds something JSON cannot (a figure
  // that is not finite), so nothing unreadable is ever written or sent.
  template <class T>
  static std::optional<std::string> encode(const T& value) {
    // The records' to_json never throw, so building the tree cannot fail half-way.
    return dump(Json(value));
  }

  // The value read from JSON text; none when the text is not JSON or not that record.
  template <class T>
  static std::optional<T> decode(std::string_view bytes) {
    try {
      auto json = StrictJson::parse<Json>(bytes);
      if (!json) {
        return std::nullopt;
      }
      return json->template get<T>();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  static std::optional<std::string> dump(const Json& json);

  // A date field: a number of seconds since 1970.
  static Date date(const Json& object, const char* key) {
    return Date{StrictJson::number(object, key)};
  }
  static std::optional<Date> optionalDate(const Json& object, const char* key) {
    auto seconds = StrictJson::optionalNumber(object, key);
    return seconds ? std::optional(Date{*seconds}) : std::nullopt;
  }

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

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "activity/JsonFields.h"

namespace oskavel {

// The phone-sync constants and the one JSON coder shared by the sync messages, the
// session log file, "paired.json" and the simulator hook: keys equal the field names,
// absent optionals left out, dates as seconds since 1970.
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
      auto json = parse(bytes);
      if (!json) {
        return std::nullopt;
      }
      return json->template get<T>();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  static std::optional<std::string> dump(const Json& json);
  static std::optional<Json> parse(std::string_view bytes);
};

}  // namespace oskavel

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "usage/UsageRecords.h"

namespace oskavel {

// The JSON of "usage.json": keys equal to the field names, compact. Decoding is
// strict: a required key that is missing or null, or a value of the wrong kind
// anywhere, makes the whole text unreadable; unknown keys are ignored.
struct UsageFile {
  static std::string encode(const UsageStored& stored);
  static std::optional<UsageStored> decode(std::string_view text);
};

}  // namespace oskavel

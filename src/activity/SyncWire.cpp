#include "activity/SyncWire.h"

#include <cmath>
#include <vector>

namespace oskavel {

namespace {

// JSON has no form for NaN or infinity; the library would write null in their place,
// after which the whole document no longer decodes. Such a value makes encoding fail.
bool allNumbersFinite(const Json& root) {
  std::vector<const Json*> pending{&root};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (value->is_number_float()) {
      if (!std::isfinite(value->get<double>())) {
        return false;
      }
    } else if (value->is_structured()) {
      for (const auto& child : *value) {
        pending.push_back(&child);
      }
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> SyncWire::dump(const Json& json) {
  if (!allNumbersFinite(json)) {
    return std::nullopt;
  }
  try {
    return json.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception&) {
    return std::nullopt;  // a text that is not UTF-8
  }
}

}  // namespace oskavel

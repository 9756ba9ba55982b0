#pragma once

#include <optional>
#include <string>

#include "support/http/HttpExchange.h"

namespace oskavel {

// What the key server would refuse in a request to "v1/challenge", "v1/keys" or
// "v1/activity": the first problem found, none when the request is sound.
std::optional<std::string> keyServerRequestProblem(const test::HttpRequest& request);

}  // namespace oskavel

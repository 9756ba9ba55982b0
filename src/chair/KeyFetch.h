#pragma once

#include <optional>
#include <string>

namespace oskavel {

// The pure rules of fetching a chair's keys from the key server.
struct KeyFetch {
  // The wait in seconds before the next attempt after `failures` failures in a row;
  // an unknown chair waits an hour whatever the count.
  static double backoff(int failures, const std::optional<std::string>& error);

  // The text shown to the user for a failure with the server's code and message.
  static std::string describe(const std::optional<std::string>& code,
                              const std::optional<std::string>& message);
};

}  // namespace oskavel

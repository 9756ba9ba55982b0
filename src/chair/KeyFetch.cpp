/*
 * Maps the outcome of a failed key fetch to a retry delay and to a text for the user, keeping no
 * state of its own.
 */
#include "chair/KeyFetch.h"

namespace oskavel {

double KeyFetch::backoff(int failures, const std::optional<std::string>& error) {
  if (error == "unknown_chair") {
    return 3600;
  }
  // Zero failures count as one; successive waits are 15, 60, 300 and then 900 seconds.
  if (failures <= 1) {
    return 15;
  }
  if (failures == 2) {
    return 60;
  }
  if (failures == 3) {
    return 300;
  }
  return 900;
}

std::string KeyFetch::describe(const std::optional<std::string>& code,
                               const std::optional<std::string>& message) {
  if (code == "unknown_chair") {
    return "The key server doesn't know this Oskavel yet.";
  }
  if (code == "bad_signature") {
    return "The key server's keys don't match this Oskavel.";
  }
  if (code == "challenge_expired" || code == "bad_challenge") {
    return "The request timed out. Try again.";
  }
  if (code == "rate_limited") {
    return "Too many tries. Wait a minute and try again.";
  }
  if (code == "offline") {
    return "No internet connection. Oskavel needs it once to get its keys.";
  }
  // The server's own message is used only when its code matched none of the above.
  if (message) {
    return *message;
  }
  return "The key server couldn't be reached.";
}

}  // namespace oskavel

/*
 * Sorts one finished request into the caller's record or a Failure. Bodies that don't decode are
 * not thrown at the caller; they only move the decision on to the next rule.
 */
#include "chair/keyserver/KeyServerReply.h"

#include "base/StrictJson.h"

namespace oskavel {

namespace {

template <class T>
std::optional<T> decoded(const std::string& data) {
  auto json = StrictJson::parse(data);
  if (!json) {
    return std::nullopt;
  }
  try {
    return json->get<T>();
  } catch (const StrictJson::Error&) {
    return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

template <class T>
KeyServer::Result<T> KeyServerReply::interpret() const {
  using Failure = KeyServer::Failure;
  if (notSetUp) {
    return Failure{KeyServer::notSetUpCode, KeyServer::notSetUpText};
  }
  if (offline) {
    // Tested before the status, so a reply marked offline is not decoded even if a response had
    // begun to arrive.
    return Failure{"offline", transportError.value_or(std::string())};
  }
  if (status) {
    if (*status == 200) {
      if (auto record = decoded<T>(data)) {
        return *record;
      }
    }
    // Also reached by a 200 whose body is not a T, so an error record sent with 200 keeps its
    // code.
    if (auto refusal = decoded<KeyServerError>(data)) {
      return Failure{refusal->error, refusal->message};
    }
    return Failure{std::nullopt,
                   "Unexpected reply from the key server (HTTP " + std::to_string(*status) + ")."};
  }
  return Failure{std::nullopt, transportError.value_or("The key server couldn't be reached.")};
}

// The template's body is visible only in this file, so a new reply type needs a line here and its
// extern twin in the header, or linking fails.
template KeyServer::Result<KeyChallenge> KeyServerReply::interpret() const;
template KeyServer::Result<KeyServerKeys> KeyServerReply::interpret() const;
template KeyServer::Result<ActivityReply> KeyServerReply::interpret() const;

}  // namespace oskavel

/*
 * Converts the session to and from its stored JSON, shifting the expiry between the 2001 reference
 * date and the system clock's 1970 epoch on the way.
 */
#include "account/AuthSession.h"

#include <cmath>

#include "base/StrictJson.h"

namespace oskavel {

AccountTime AuthSession::fromReferenceSeconds(double seconds) {
  // 0 becomes 978307200 seconds after 1970, and referenceSeconds takes it back to 0.
  return AccountTime(std::chrono::duration<double>(referenceDateSince1970 + seconds));
}

double AuthSession::referenceSeconds(AccountTime time) {
  return time.time_since_epoch().count() - referenceDateSince1970;
}

AccountTime AuthSession::distantPast() {
  // The first day of year 1, as the platform's distant past.
  return fromReferenceSeconds(-63114076800.0);
}

void to_json(nlohmann::json& json, const AuthSession& session) {
  json = nlohmann::json::object();
  json["accessToken"] = session.accessToken;
  json["refreshToken"] = session.refreshToken;
  json["expiresAt"] = AuthSession::referenceSeconds(session.expiresAt);
  json["userId"] = session.userId;
  if (session.email) {
    json["email"] = *session.email;
  }
}

void from_json(const nlohmann::json& json, AuthSession& session) {
  const double expires = StrictJson::number(json, "expiresAt");
  // NaN compares false in either direction, so an expiry holding it could not be ordered against
  // the current time.
  if (!std::isfinite(expires)) {
    throw StrictJson::Error("\"expiresAt\": not finite");
  }
  // Assigned only once all the readers have succeeded; a throw keeps the old session.
  session =
      AuthSession{StrictJson::text(json, "accessToken"), StrictJson::text(json, "refreshToken"),
                  AuthSession::fromReferenceSeconds(expires), StrictJson::text(json, "userId"),
                  StrictJson::optionalText(json, "email")};
}

}  // namespace oskavel

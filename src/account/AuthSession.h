#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace oskavel {

// An instant as fractional seconds: the account's dates reach the distant past, which
// the system clock's nanosecond time points cannot hold.
using AccountTime =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// The signed-in session, as the Keychain item keeps it: keys equal to the field
// names, `expiresAt` as seconds since 1 January 2001 UTC (the form earlier versions
// stored), "email" left out when there is none.
struct AuthSession {
  std::string accessToken;
  std::string refreshToken;
  AccountTime expiresAt;
  std::string userId;
  std::optional<std::string> email;

  bool operator==(const AuthSession&) const = default;

  // 2001-01-01 00:00:00 UTC, the reference date of the stored `expiresAt`.
  static constexpr double referenceDateSince1970 = 978307200.0;
  static AccountTime fromReferenceSeconds(double seconds);
  static double referenceSeconds(AccountTime time);
  // Far enough back that every session counts as expired.
  static AccountTime distantPast();
};

void to_json(nlohmann::json& json, const AuthSession& session);
// Throws StrictJson::Error when a required key is missing or of another kind.
void from_json(const nlohmann::json& json, AuthSession& session);

}  // namespace oskavel

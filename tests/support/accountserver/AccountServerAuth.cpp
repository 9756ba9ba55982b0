// The authentication service's routes ("auth/v1/...").
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrlQuery>

#include "support/accountserver/AccountServer.h"

namespace oskavel {

namespace {

using Reply = AccountServer::Reply;

// The status goes out twice, as the HTTP status and as the number in "code"; the textual reason is
// in "error_code".
Reply authError(int status, const char* code, const char* message) {
  return Reply::json(status, {{"code", status}, {"error_code", code}, {"msg", message}});
}

std::string textOf(const nlohmann::json& body, const char* key) {
  // The order matters: the const operator[] may not be used with a missing key. A null body, a
  // missing key and a value that is not a string all give an empty string.
  if (!body.is_object() || !body.contains(key) || !body[key].is_string()) {
    return {};
  }
  return body[key].get<std::string>();
}

}  // namespace

AccountServer::Reply AccountServer::auth(const Request& request, const QString& route) {
  // A body that is not JSON becomes null here, and textOf() then reads each field as empty, so the
  // routes answer with their ordinary errors.
  const nlohmann::json body = request.json();
  const bool post = request.method == "POST";
  if (route == QStringLiteral("signup") && post) {
    return signUp(body);
  }
  if (route == QStringLiteral("token") && post) {
    return token(request, body);
  }
  if (route == QStringLiteral("verify") && post) {
    return verify(body);
  }
  // The reply is the same 200 with an empty object whether or not the address is known. A new code
  // overwrites the previous one, and mailedCode() returns it.
  if ((route == QStringLiteral("resend") || route == QStringLiteral("recover")) && post) {
    for (auto& u : users_) {
      if (u.email == textOf(body, "email")) {
        u.pendingCode = std::to_string(QRandomGenerator::global()->bounded(100000, 999999));
      }
    }
    return Reply::json(200, nlohmann::json::object());
  }
  if (route == QStringLiteral("user") || route == QStringLiteral("logout")) {
    auto userId = bearerUser(request);
    if (!userId) {
      return authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    }
    if (route == QStringLiteral("logout") && post) {
      if (QUrlQuery(request.query()).queryItemValue(QStringLiteral("scope")) ==
          QStringLiteral("local")) {
        // Only the session of the token that asks.
        Access& session = access_[request.header("Authorization")->mid(7).toStdString()];
        // bearerUser() has just found this token in access_, and issue() stored its refresh token
        // in refresh_, so both look-ups hit existing entries and do not insert new ones.
        session.valid = false;
        refresh_[session.refresh].second = false;
        return Reply::empty(204);
      }
      // The default scope is global: every session of the user ends.
      for (auto& [token, access] : access_) {
        // Keeps a token valid only if it was valid before and belongs to someone else.
        access.valid = access.valid && access.userId != *userId;
      }
      for (auto& [token, refresh] : refresh_) {
        refresh.second = refresh.second && refresh.first != *userId;
      }
      return Reply::empty(204);
    }
    if (route == QStringLiteral("user") && request.method == "PUT") {
      const std::string password = textOf(body, "password");
      // The length is counted in bytes of UTF-8: 7 are refused, 8 accepted.
      if (password.size() < 8) {
        return authError(422, "weak_password", "Password should be at least 8 characters.");
      }
      for (auto& u : users_) {
        if (u.id == *userId) {
          u.password = password;
        }
      }
      // user() cannot return null here, because bearerUser() accepts a token only if its user
      // exists.
      return Reply::json(200, {{"id", *userId}, {"email", user(*userId)->email}});
    }
  }
  return authError(404, "not_found", "Not found");
}

// Checks format, then password length, then duplicates, and the first failure decides the reply.
// autoConfirm serves both as the new user's confirmed flag and as the choice between tokens at
// once and a mailed code.
AccountServer::Reply AccountServer::signUp(const nlohmann::json& body) {
  const std::string email = textOf(body, "email");
  const std::string password = textOf(body, "password");
  if (email.find('@') == std::string::npos) {
    return authError(400, "validation_failed", "Unable to validate email address: invalid format");
  }
  if (password.size() < 8) {
    return authError(422, "weak_password", "Password should be at least 8 characters.");
  }
  if (userByEmail(email)) {
    return authError(422, "user_already_exists", "User already registered");
  }
  const std::string id = addUser(email, password, autoConfirm);
  if (autoConfirm) {
    return Reply::json(200, tokenReply(id));
  }
  for (auto& u : users_) {
    if (u.id == id) {
      // The upper bound is exclusive, so the code runs from 100000 to 999998 and has six digits in
      // every case.
      u.pendingCode = std::to_string(QRandomGenerator::global()->bounded(100000, 999999));
    }
  }
  // Waiting for its e-mail confirmation: the user alone, no tokens.
  return Reply::json(200, {{"id", id},
                           {"aud", "authenticated"},
                           {"role", "authenticated"},
                           {"email", email},
                           {"confirmation_sent_at", "2026-12-21T12:00:00Z"}});
}

AccountServer::Reply AccountServer::token(const Request& request, const nlohmann::json& body) {
  const QString grant = QUrlQuery(request.query()).queryItemValue(QStringLiteral("grant_type"));
  if (grant == QStringLiteral("password")) {
    const User* u = userByEmail(textOf(body, "email"));
    // An unknown address and a wrong password get the same error. The unconfirmed state is
    // reported only once the password matches.
    if (!u || u->password != textOf(body, "password")) {
      return authError(400, "invalid_credentials", "Invalid login credentials");
    }
    if (!u->confirmed) {
      return authError(400, "email_not_confirmed", "Email not confirmed");
    }
    return Reply::json(200, tokenReply(u->id));
  }
  if (grant == QStringLiteral("refresh_token")) {
    auto it = refresh_.find(textOf(body, "refresh_token"));
    if (it == refresh_.end()) {
      return authError(400, "refresh_token_not_found",
                       "Invalid Refresh Token: Refresh Token Not Found");
    }
    // Logout clears this flag too, so the refresh token of an ended session is also reported as
    // already used.
    if (!it->second.second) {
      return authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    it->second.second = false;  // each refresh token works once: it rotates
    // tokenReply() inserts the new pair into refresh_, but inserting into a std::map leaves
    // iterators valid, so "it" can still be read.
    return Reply::json(200, tokenReply(it->second.first));
  }
  if (grant == QStringLiteral("pkce")) {
    auto it = codes_.find(textOf(body, "auth_code"));
    if (it == codes_.end()) {
      return authError(404, "flow_state_not_found",
                       "invalid flow state, no valid flow state found");
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromStdString(textOf(body, "code_verifier")), QCryptographicHash::Sha256);
    // The client's challenge is the SHA-256 of its verifier in URL-safe base64 without padding: 32
    // bytes give 43 characters once the single '=' is dropped. Any other encoding would make the
    // comparison fail.
    const std::string expected =
        digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    // Copied before the erase, which destroys the entry. Erasing before the comparison means a
    // wrong verifier uses up the code as well.
    const auto [userId, challenge] = it->second;
    codes_.erase(it);
    if (expected != challenge) {
      return authError(400, "bad_code_verifier",
                       "code challenge does not match previously saved code verifier");
    }
    return Reply::json(200, tokenReply(userId));
  }
  return authError(400, "unsupported_grant_type", "unsupported_grant_type");
}

AccountServer::Reply AccountServer::verify(const nlohmann::json& body) {
  for (auto& u : users_) {
    // Without the test for an empty code, a request lacking "token" would match any user with no
    // code waiting, since textOf() returns an empty string for it.
    if (u.email == textOf(body, "email") && !u.pendingCode.empty() &&
        u.pendingCode == textOf(body, "token")) {
      // Clearing the code makes it work once; a second try with it ends in the 403 below. Codes
      // from sign-up, resend and recover are all accepted here, and each also confirms the
      // address.
      u.pendingCode.clear();
      u.confirmed = true;
      return Reply::json(200, tokenReply(u.id));
    }
  }
  return authError(403, "otp_expired", "Token has expired or is invalid");
}

}  // namespace oskavel

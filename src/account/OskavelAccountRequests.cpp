// Requests to the backend and the access token they carry.
#include <QTimer>

#include "account/OskavelAccount.h"

namespace oskavel {

namespace {

// Room for the request to arrive before its token runs out.
constexpr std::chrono::seconds tokenMargin{60};

// The first of `keys` that the object holds decides; its value counts only when text.
std::optional<std::string> firstText(const nlohmann::json& object,
                                     std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = object.find(key);
    if (it != object.end()) {
      return it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
    }
  }
  return std::nullopt;
}

// A body that is not an object, such as a proxy's plain text, is treated as {} and gives
// "Something went wrong (502)." for status 502. A numeric "code" is not text, so the error then
// has no code and friendly() goes by the message.
AccountError refusal(int status, const nlohmann::json& value) {
  const nlohmann::json object = value.is_object() ? value : nlohmann::json::object();
  auto message = firstText(object, {"msg", "error_description", "message", "error"});
  if (!message) {
    message = "Something went wrong (" + std::to_string(status) + ").";
  }
  return AccountError{*message, firstText(object, {"error_code", "code"}), status};
}

// Statuses with which the backend refuses a refresh token for good. Anything else
// (5xx, 408, 429, ...) is an outage that must not cost the user the session.
bool refusesSession(int status) {
  return status == 400 || status == 401 || status == 403;
}

}  // namespace

void OskavelAccount::request(const std::string& path, const std::string& method,
                             std::optional<Json> body, bool authed, Headers extraHeaders,
                             bool retried, ReplyCompletion completion) {
  // The token refresh takes this path; going through withAccessToken() it would wait for itself.
  if (!authed) {
    send(path, method, body, authed, extraHeaders, retried, std::nullopt, std::move(completion));
    return;
  }
  // Everything is captured by value, since the token may come only after a refresh. With a valid
  // token the lambda runs before this call returns, and signOut() relies on that.
  withAccessToken([this, path, method, body = std::move(body), extraHeaders, retried,
                   completion = std::move(completion)](const AccountResult<std::string>& token) {
    if (!token) {
      completion(token.error());
      return;
    }
    send(path, method, body, true, extraHeaders, retried, token.value(), completion);
  });
}

// Reports from the event loop, so a caller sees the failure after its own call has returned, as
// with a network reply. With `this` as context, nothing fires once the client is destroyed.
void OskavelAccount::failLater(AccountError error, ReplyCompletion completion) {
  QTimer::singleShot(0, this, [error = std::move(error), completion = std::move(completion)] {
    completion(error);
  });
}

void OskavelAccount::send(const std::string& path, const std::string& method,
                          const std::optional<Json>& body, bool authed, const Headers& extraHeaders,
                          bool retried, const std::optional<std::string>& token,
                          ReplyCompletion completion) {
  const QUrl relative(QString::fromStdString(path), QUrl::StrictMode);
  // An absolute path is refused because resolved() would let it replace the base URL altogether.
  if (options_.baseURL.isEmpty() || !relative.isValid() || !relative.isRelative()) {
    failLater(AccountError{"The account server is not set up."}, std::move(completion));
    return;
  }
  // By the URL rules a base path without a trailing slash loses its last segment: "/api" with
  // "rest/v1" gives "/rest/v1", while "/api/" gives "/api/rest/v1".
  const QUrl url = options_.baseURL.resolved(relative);

  Headers headers{{"apikey", options_.publishableKey},
                  {"Content-Type", "application/json"},
                  {"Accept", "application/json"}};
  // Depends on the token and not on `authed`: revoke() passes a token of its own with `authed`
  // false.
  if (token) {
    headers.emplace_back("Authorization", "Bearer " + *token);
  }
  headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());

  std::optional<std::string> data;
  if (body) {
    try {
      data = body->dump();
    } catch (const std::exception&) {
      data.reset();  // text that is not UTF-8 cannot be coded: the call goes without a body
    }
  }

  // Runs for each attempt, so a call repeated after a 401 is told twice.
  if (options_.onSend) {
    options_.onSend(method, url.toString().toStdString());
  }
  // Taken at sending, to tell in the reply whether the session has changed since.
  const uint64_t generation = generation_;
  transport_.send(url, method, headers, data,
                  [this, path, method, body, authed, extraHeaders, retried, token, generation,
                   completion = std::move(completion)](HttpReply reply) {
                    if (reply.transportError) {
                      completion(AccountError::transportFailure(*reply.transportError));
                      return;
                    }
                    // One retry with a fresh token, and only for the session that made the call.
                    if (reply.status == 401 && authed && !retried && generation == generation_) {
                      // Only the token that failed is made to count as expired: a burst of 401s
                      // for a token already replaced retries with the current one.
                      if (session_ && token && session_->accessToken == *token) {
                        // withAccessToken() now sees an expired token and refreshes it. Later 401s
                        // of the same burst join that refresh or, once it is done, no longer match
                        // the current token and skip this line.
                        session_->expiresAt = AuthSession::distantPast();
                      }
                      // `retried` is now true, so a second 401 falls through to the refusal below
                      // and cannot loop.
                      request(path, method, body, authed, extraHeaders, true, completion);
                      return;
                    }
                    if (reply.status < 200 || reply.status > 299) {
                      completion(refusal(reply.status, reply.value));
                      return;
                    }
                    completion(std::move(reply.value));
                  });
}

// Many callers share one refresh: the first starts it, the others only queue, and finishRefresh()
// or endGeneration() answers them all. The completion may run before this returns.
void OskavelAccount::withAccessToken(TokenCompletion completion) {
  if (!session_) {
    completion(AccountError{"Not signed in."});
    return;
  }
  // A token with 61 seconds left is used, one with exactly 60 is refreshed.
  if (session_->expiresAt - now() > tokenMargin) {
    completion(session_->accessToken);
    return;
  }
  // Queued before the flag is looked at, so the caller that starts the refresh is answered like
  // the rest.
  refreshWaiters_.push_back(std::move(completion));
  if (refreshing_) {
    return;
  }
  refreshing_ = true;
  const uint64_t generation = generation_;
  request(
      "auth/v1/token?grant_type=refresh_token", "POST",
      Json{{"refresh_token", session_->refreshToken}}, false, {}, false,
      [this, generation](const AccountResult<Json>& result) { finishRefresh(generation, result); });
}

// Three outcomes for the current session: new tokens are adopted and handed out, an outage keeps
// the session and fails just the waiting calls, and anything else signs the user out.
void OskavelAccount::finishRefresh(uint64_t generation, const AccountResult<Json>& result) {
  if (generation != generation_) {
    // The user signed out (or another signed in) while this refresh ran: its new
    // tokens are not adopted but revoked, so the ended session stays ended.
    if (result) {
      if (auto stale = session(result.value(), now())) {
        revoke(*stale);
      }
    }
    return;
  }
  // Cleared only past the generation check: a stale reply must not touch the flag or the waiters
  // of a refresh that a newer session has running.
  refreshing_ = false;
  // Emptied before any waiter runs, because a waiter may start another call that queues here
  // again.
  auto waiters = std::move(refreshWaiters_);
  refreshWaiters_.clear();

  std::optional<AuthSession> fresh = result ? session(result.value(), now()) : std::nullopt;
  if (fresh) {
    // Stored before the waiters run, so that their requests, and a 401 among the replies, are
    // compared with the new token.
    setSession(*fresh);
    saveSession(*fresh);
    for (auto& waiter : waiters) {
      waiter(fresh->accessToken);
    }
    return;
  }
  // The session stays as it was, still expired, so the next call that needs a token tries the
  // refresh again.
  if (!result && (result.error().transport || !refusesSession(result.error().status))) {
    for (auto& waiter : waiters) {
      waiter(result.error());
    }
    return;
  }
  // The waiters were moved out above, so the endGeneration() inside finds none and they hear
  // "Please sign in again." rather than "Not signed in."
  clearLocal();
  setMessage(QStringLiteral("Please sign in again."));
  for (auto& waiter : waiters) {
    waiter(AccountError{"Please sign in again."});
  }
}

// Calls send() directly with the stale token: request() would fetch the current session's token or
// find none. `authed` false and `retried` true rule out a refresh on its behalf, and the outcome
// is ignored.
void OskavelAccount::revoke(const AuthSession& stale) {
  // Local scope: a new session of the same user, signed in meanwhile, stays.
  send("auth/v1/logout?scope=local", "POST", Json::object(), false, {}, true, stale.accessToken,
       [](const AccountResult<Json>&) {});
}

// A dropped reply doesn't reach the handler at all, so a completion called inside it doesn't run
// either.
OskavelAccount::ReplyCompletion OskavelAccount::forThisSession(
    std::function<void(const AccountResult<Json>&)> handle) {
  const uint64_t generation = generation_;
  return [this, generation, handle = std::move(handle)](const AccountResult<Json>& result) {
    if (generation == generation_) {
      handle(result);
    }
  };
}

// None unless both tokens and the user's id are present as text; a missing email is accepted.
// Sign-up replies without tokens therefore give no session.
std::optional<AuthSession> OskavelAccount::session(const Json& reply, AccountTime now) {
  if (!reply.is_object()) {
    return std::nullopt;
  }
  auto access = reply.find("access_token");
  auto refresh = reply.find("refresh_token");
  auto user = reply.find("user");
  if (access == reply.end() || !access->is_string() || refresh == reply.end() ||
      !refresh->is_string() || user == reply.end() || !user->is_object()) {
    return std::nullopt;
  }
  auto id = user->find("id");
  if (id == user->end() || !id->is_string()) {
    return std::nullopt;
  }
  // An absolute "expires_at" in Unix seconds wins, then "expires_in" counted from `now`, then an
  // hour. With now at 1000 and "expires_in" 1800 the session ends at 2800; a value that is not a
  // number falls to the next choice.
  AccountTime expiresAt = now + std::chrono::duration<double>(3600);
  auto at = reply.find("expires_at");
  auto in = reply.find("expires_in");
  if (at != reply.end() && at->is_number()) {
    expiresAt = AccountTime(std::chrono::duration<double>(at->get<double>()));
  } else if (in != reply.end() && in->is_number()) {
    expiresAt = now + std::chrono::duration<double>(in->get<double>());
  }
  auto email = user->find("email");
  return AuthSession{
      access->get<std::string>(), refresh->get<std::string>(), expiresAt, id->get<std::string>(),
      email != user->end() && email->is_string() ? std::optional(email->get<std::string>())
                                                 : std::nullopt};
}

// The code is tried first, as it doesn't change with the wording; then known phrases in the
// message, then a transport failure, and last the message as it came.
std::string OskavelAccount::friendly(const AccountError& error) {
  static const std::pair<const char*, const char*> byCode[] = {
      {"invalid_credentials", "That email and password don't match."},
      {"user_already_exists", "There's already an account with this email. Sign in instead."},
      {"weak_password", "Choose a longer password: at least 8 characters."},
      {"otp_expired", "That code is wrong or has expired. Ask for a new one."},
      {"over_email_send_rate_limit", "Too many emails just now. Try again in a little while."},
  };
  if (error.code) {
    for (const auto& [code, text] : byCode) {
      if (*error.code == code) {
        return text;
      }
    }
  }
  // A case-sensitive search in the backend's own text: if the wording there changes, the raw
  // message is shown instead.
  if (error.message.find("no user with that code") != std::string::npos) {
    return "No one has that friend code. Check it and try again.";
  }
  if (error.message.find("your own code") != std::string::npos) {
    return "That's your own friend code.";
  }
  if (error.transport) {
    return "Oskavel can't reach the server. Check your internet connection.";
  }
  return error.message;
}

}  // namespace oskavel

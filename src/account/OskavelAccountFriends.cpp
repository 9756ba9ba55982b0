// The profile, friendships and the daily upload.
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <memory>

#include "account/AccountIds.h"
#include "account/OskavelAccount.h"

namespace oskavel {

namespace {

// Counted in graphemes, not in UTF-16 units.
constexpr int longestName = 40;

// All or nothing: one row that fails to decode rejects the whole list. None lets the callers keep
// what they show, while an empty list is a real answer and clears it.
template <class T>
std::optional<std::vector<T>> decodeList(const nlohmann::json& value) {
  if (!value.is_array() && !value.is_object()) {
    return std::nullopt;
  }
  try {
    return value.get<std::vector<T>>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Seconds as whole minutes, halves away from zero; what is not a sensible count of
// seconds (negative, not finite) counts as none, and the result stays within a day.
int64_t minutes(double seconds) {
  // The finite test comes first because NaN fails every ordering comparison and would slip past
  // `seconds <= 0`.
  if (!std::isfinite(seconds) || seconds <= 0) {
    return 0;
  }
  // 89 seconds give 1 and 90 give 2. The bound is applied before the cast, as converting a double
  // too large for int64_t is undefined.
  return static_cast<int64_t>(std::round(std::min(seconds, 2.0 * 86400) / 60));
}

}  // namespace

// Goes out with the user's token and may be retried once after a 401. Null arguments become {}, so
// the body is an object even for a function that takes none.
void OskavelAccount::rpc(const std::string& function, Json arguments, ReplyCompletion completion) {
  request("rest/v1/rpc/" + function, "POST",
          arguments.is_null() ? Json::object() : std::move(arguments), true, {}, false,
          std::move(completion));
}

void OskavelAccount::reloadFriends() {
  if (!session_) {
    return;
  }
  const std::string userId = session_->userId;
  // The profile and sent-request queries put the id into their URL, so they run only for a
  // well-formed UUID. The two rpc calls carry no id and run either way, which makes four parts or
  // two.
  const bool filterable = isUUID(userId);
  // Its parts run side by side, and an older reload's may still be out: only the newest
  // reload's replies are taken (they were asked for last), and the last of its parts to
  // end reports it.
  const int number = ++friendsReloadStarted_;
  // Shared by all the parts' closures. A failed part counts down as well, so one error doesn't
  // keep friendsReloaded() from coming; a part of an older reload or an ended session returns
  // before the count, so that reload never reports itself done.
  auto remaining = std::make_shared<int>(filterable ? 4 : 2);
  auto part = [this, number, remaining](
                  std::function<void(const AccountResult<Json>&)> handle) -> ReplyCompletion {
    return [this, number, remaining, generation = generation_,
            handle = std::move(handle)](const AccountResult<Json>& result) {
      if (number != friendsReloadStarted_ || generation != generation_) {
        return;
      }
      handle(result);
      if (--*remaining == 0) {
        friendsReloadDone_ = number;
        Q_EMIT friendsReloaded();
      }
    };
  };
  if (filterable) {
    request("rest/v1/profiles?id=eq." + userId +
                "&select=id,display_name,hue,friend_code,share_activity",
            "GET", std::nullopt, true, {}, false, part([this](const AccountResult<Json>& result) {
              if (!result) {
                return;
              }
              if (auto rows = decodeList<AccountProfile>(result.value())) {
                // No row means no profile and clears the old one; a reply that cannot be decoded
                // never gets here and leaves it.
                auto first = rows->empty() ? std::nullopt : std::optional(rows->front());
                if (first != profile_) {
                  profile_ = std::move(first);
                  Q_EMIT profileChanged();
                }
              }
            }));
  }
  rpc("friends_week", Json::object(), part([this](const AccountResult<Json>& result) {
        if (!result) {
          return;
        }
        // Failed or undecodable replies keep the last known week, and an equal one causes no
        // signal, so the periodic refresh doesn't redraw unchanged rows.
        if (auto rows = decodeList<FriendWeek>(result.value()); rows && *rows != week_) {
          week_ = std::move(*rows);
          Q_EMIT weekChanged();
        }
      }));
  rpc("incoming_friend_requests", Json::object(), part([this](const AccountResult<Json>& result) {
        if (!result) {
          return;
        }
        if (auto rows = decodeList<FriendRequest>(result.value()); rows && *rows != requests_) {
          requests_ = std::move(*rows);
          Q_EMIT requestsChanged();
        }
      }));
  if (filterable) {
    request("rest/v1/friendships?requester=eq." + userId + "&status=eq.pending&select=addressee",
            "GET", std::nullopt, true, {}, false, part([this](const AccountResult<Json>& result) {
              if (!result || !result.value().is_array()) {
                return;
              }
              // Only the number of rows matters: each is one pending request this user sent, and
              // the addressees are not kept.
              const int count = static_cast<int>(result.value().size());
              if (count != sentRequests_) {
                sentRequests_ = count;
                Q_EMIT sentRequestsChanged();
              }
            }));
  }
}

// "ab-12 cd" becomes "AB12CD", so separators and case don't matter when a code is typed or pasted.
// Going through UCS-4 judges a character outside the 16-bit range whole, where its two surrogates
// would each fail the letter test.
QString OskavelAccount::cleanFriendCode(const QString& code) {
  QString cleaned;
  for (char32_t c : code.toUpper().toUcs4()) {
    if (QChar::isLetterOrNumber(c)) {
      cleaned.append(QString::fromUcs4(&c, 1));
    }
  }
  return cleaned;
}

void OskavelAccount::addFriend(const QString& code) {
  const QString cleaned = cleanFriendCode(code);
  if (cleaned.isEmpty()) {
    return;
  }
  // Set only after the empty check, since that return has no reply to clear it again.
  setBusy(true);
  setMessage(std::nullopt);
  rpc("send_friend_request", Json{{"code", cleaned.toStdString()}},
      [this](const AccountResult<Json>& result) {
        setBusy(false);
        if (!result) {
          setMessage(QString::fromStdString(friendly(result.error())));
          return;
        }
        // Just the JSON string "accepted" means that the friendship exists already; any other
        // successful reply is read as a request still waiting.
        setMessage(result.value() == Json("accepted")
                       ? QStringLiteral("You're now friends.")
                       : QStringLiteral("Request sent. You'll see each other once they accept."));
        reloadFriends();
      });
}

void OskavelAccount::accept(const FriendRequest& request) {
  rpc("accept_friend_request", Json{{"other", request.userId}},
      [this](const AccountResult<Json>& result) {
        if (!result) {
          setMessage(QString::fromStdString(friendly(result.error())));
        }
        // Also after a failure: the request may be gone or answered elsewhere, and the reload
        // brings the list back in line with the backend.
        reloadFriends();
      });
}

void OskavelAccount::remove(const std::string& userId) {
  if (!isUUID(userId)) {
    return;  // not an id the backend gave out: nothing it could delete
  }
  // The other user may stand on either side of the friendship, depending on who asked, so both
  // columns are matched. The filter names no status, so it covers pending requests as well as
  // accepted friendships.
  request("rest/v1/friendships?or=(requester.eq." + userId + ",addressee.eq." + userId + ")",
          "DELETE", std::nullopt, true, {}, false, [this](const AccountResult<Json>& result) {
            if (!result) {
              setMessage(QString::fromStdString(friendly(result.error())));
            }
            reloadFriends();
          });
}

// None for a name that is blank after trimming, which lets updateProfile() leave the key out.
std::optional<QString> OskavelAccount::cleanDisplayName(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) {
    return std::nullopt;
  }
  // Characters as the user sees them: a flag or an accented letter is one.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
  int count = 0;
  // Stands for names of up to 40 graphemes. With 41, the fortieth boundary stops the loop and the
  // cut falls there, never inside a surrogate pair or a combined character.
  qsizetype end = trimmed.size();
  while (graphemes.toNextBoundary() != -1) {
    if (++count == longestName) {
      end = graphemes.position();
      break;
    }
  }
  return trimmed.left(end);
}

void OskavelAccount::updateProfile(const std::optional<QString>& displayName,
                                   std::optional<bool> shareActivity) {
  if (!session_) {
    return;
  }
  Json body = Json::object();
  if (displayName) {
    if (auto name = cleanDisplayName(*displayName)) {
      body["display_name"] = name->toStdString();
    }
  }
  if (shareActivity) {
    body["share_activity"] = *shareActivity;
  }
  // A blank name given alone leaves the body empty, so no call is made; a blank name with a
  // sharing choice sends just the choice.
  if (body.empty() || !isUUID(session_->userId)) {
    return;
  }
  request("rest/v1/profiles?id=eq." + session_->userId, "PATCH", std::move(body), true, {}, false,
          [this](const AccountResult<Json>& result) {
            if (!result) {
              setMessage(QString::fromStdString(friendly(result.error())));
            }
            reloadFriends();
          });
}

std::vector<nlohmann::json> OskavelAccount::dailyRows(const std::vector<ChairDay>& days,
                                                      const std::string& userId) {
  std::vector<Json> rows;
  for (const auto& day : days) {
    // A day is left out only when it has no session, under a minute of movement and no steps.
    // Writing `!(moving >= 60)` makes a NaN count as too little.
    if (day.sessions < 1 && !(day.moving >= 60) && day.steps <= 0) {
      continue;
    }
    // Movement longer than the connection raises the seated time, and active is then held to
    // seated, so active never exceeds it. With 5400 seconds connected and 1230 moving the row says
    // 90 and 21; with 3000 and 3600 it says 60 and 60.
    const int64_t seated = std::min<int64_t>(minutes(std::max(day.connected, day.moving)), 1440);
    const int64_t active = std::min(seated, minutes(day.moving));
    rows.push_back(Json{{"user_id", userId},
                        {"day", day.day},
                        {"seated_minutes", seated},
                        {"active_minutes", active},
                        {"steps", std::max<int64_t>(day.steps, 0)},
                        {"sessions", std::max<int64_t>(day.sessions, 0)},
                        {"source", "mac"}});
  }
  return rows;
}

// The completion runs on every path, skipped or failed uploads included, because refresh() hangs
// the friends' reload on it. The one exception is a reply for an ended session, which
// forThisSession() drops whole.
void OskavelAccount::uploadDays(std::function<void()> completion) {
  auto finish = [completion] {
    if (completion) {
      completion();
    }
  };
  if (!session_) {
    finish();
    return;
  }
  // An upload 45 seconds after the last success is skipped; at exactly 60 it goes.
  if (lastUpload_ && now() - *lastUpload_ < uploadThrottle) {
    finish();
    return;
  }
  const auto rows = dailyRows(days_ ? days_(14) : std::vector<ChairDay>{}, session_->userId);
  if (rows.empty()) {
    finish();
    return;
  }
  // The last 14 days are sent each time. The conflict key of user and day, with merge-duplicates,
  // turns a day sent before into an update, so repeating an upload adds no second row.
  request("rest/v1/daily_activity?on_conflict=user_id,day", "POST", Json(rows), true,
          {{"Prefer", "resolution=merge-duplicates,return=minimal"}}, false,
          forThisSession([this, finish](const AccountResult<Json>& result) {
            if (result) {
              // Set on success only, so a failed upload is tried again at the next refresh without
              // waiting out the throttle.
              lastUpload_ = now();
            }
            finish();
          }));
}

}  // namespace oskavel

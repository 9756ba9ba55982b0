// The REST layer's routes ("rest/v1/..."): tables with PostgREST filters, the
// upsert of daily rows and the backend's functions.
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "support/accountserver/AccountServer.h"

namespace oskavel {

namespace {

using Reply = AccountServer::Reply;

Reply restError(int status, const char* code, const std::string& message) {
  return Reply::json(
      status, {{"code", code}, {"details", nullptr}, {"hint", nullptr}, {"message", message}});
}

// "a=eq.x&select=..." as (column, value) pairs in order, values percent-decoded.
std::vector<std::pair<QString, QString>> filters(const QString& query) {
  // Splitting comes before decoding, so an encoded separator stays inside its value: "a=eq.x%26y"
  // gives ("a", "eq.x&y").
  std::vector<std::pair<QString, QString>> items;
  for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    // Only the first "=" separates, so a value may hold more of them. A part without "=" becomes a
    // name with an empty value, because left(-1) returns the whole string.
    const auto eq = part.indexOf(QLatin1Char('='));
    items.emplace_back(QUrl::fromPercentEncoding(part.left(eq).toUtf8()),
                       eq < 0 ? QString() : QUrl::fromPercentEncoding(part.mid(eq + 1).toUtf8()));
  }
  return items;
}

// The value of "column=eq.value"; none when missing or not an equality.
std::optional<std::string> equals(const std::vector<std::pair<QString, QString>>& items,
                                  const QString& column) {
  for (const auto& [name, value] : items) {
    // The first item with this name decides, even if a later one holds an equality. "id=neq.5"
    // gives none, while "id=eq." gives an empty string, which callers treat as a filter that is
    // present.
    if (name == column) {
      if (!value.startsWith(QStringLiteral("eq."))) {
        return std::nullopt;
      }
      return value.mid(3).toStdString();
    }
  }
  return std::nullopt;
}

}  // namespace

// Dispatches on route and method, with userId as the caller whose row rules apply. A known table
// asked with a method it has no branch for falls through to the final 404, as does an "rpc/" route
// that is not a POST.
AccountServer::Reply AccountServer::rest(const Request& request, const QString& route,
                                         const std::string& userId) {
  const auto items = filters(request.query());
  if (route.startsWith(QStringLiteral("rpc/")) && request.method == "POST") {
    return rpc(route.mid(4), request.json(), userId);
  }
  if (route == QStringLiteral("profiles")) {
    // The id filter is required before the method is looked at, so a request without it gets 400
    // whatever its method.
    auto id = equals(items, QStringLiteral("id"));
    if (!id) {
      return restError(400, "PGRST100", "failed to parse filter");
    }
    if (request.method == "GET") {
      nlohmann::json rows = nlohmann::json::array();
      // Reading is not limited to the caller's own row. An unknown id is no error: it answers 200
      // with an empty array.
      if (const User* u = user(*id)) {
        rows.push_back({{"id", u->id},
                        {"display_name", u->displayName},
                        {"hue", u->hue},
                        {"friend_code", u->friendCode},
                        {"share_activity", u->shareActivity}});
      }
      return Reply::json(200, rows);
    }
    if (request.method == "PATCH") {
      const nlohmann::json body = request.json();
      if (!body.is_object()) {
        return restError(400, "PGRST102", "Empty or invalid json");
      }
      for (auto& u : users_) {
        // Row rules: a user changes only their own row; other rows match nothing.
        if (u.id == *id && u.id == userId) {
          // Each field is changed only when present with the right type; other keys and wrongly
          // typed values are skipped without an error.
          if (body.contains("display_name") && body["display_name"].is_string()) {
            u.displayName = body["display_name"].get<std::string>();
          }
          if (body.contains("share_activity") && body["share_activity"].is_boolean()) {
            u.shareActivity = body["share_activity"].get<bool>();
          }
        }
      }
      // The answer is 204 whether or not a row matched, so a caller cannot tell from it that a
      // foreign or unknown id changed nothing.
      return Reply::empty(204);
    }
  }
  if (route == QStringLiteral("friendships")) {
    if (request.method == "GET") {
      auto requester = equals(items, QStringLiteral("requester"));
      auto status = equals(items, QStringLiteral("status"));
      if (!requester || !status) {
        return restError(400, "PGRST100", "failed to parse filter");
      }
      nlohmann::json rows = nlohmann::json::array();
      for (const auto& f : friendships_) {
        // The last condition is the row rule: filtering on someone else as requester shows only
        // the rows addressed to the caller.
        if (f.requester == *requester && f.status == *status &&
            (f.requester == userId || f.addressee == userId)) {
          rows.push_back({{"addressee", f.addressee}});
        }
      }
      return Reply::json(200, rows);
    }
    if (request.method == "DELETE") {
      // Accepts exactly one shape, "(requester.eq.A,addressee.eq.B)", in that order. Ids cannot
      // contain commas or parentheses, since those delimit the captures.
      static const QRegularExpression either(
          QStringLiteral("^\\(requester\\.eq\\.([^,()]+),addressee\\.eq\\.([^,()]+)\\)$"));
      QString filter;
      for (const auto& [name, value] : items) {
        if (name == QStringLiteral("or")) {
          filter = value;
        }
      }
      const auto match = either.match(filter);
      if (!match.hasMatch()) {
        return restError(400, "PGRST100", "failed to parse logic tree");
      }
      const std::string a = match.captured(1).toStdString();
      const std::string b = match.captured(2).toStdString();
      // With A and B both set to a friend's id, this removes the row between the caller and that
      // friend whichever of them asked. The "mine" test keeps rows between two other users out of
      // reach even when they match the filter.
      std::erase_if(friendships_, [&](const Friendship& f) {
        const bool mine = f.requester == userId || f.addressee == userId;
        return mine && (f.requester == a || f.addressee == b);
      });
      return Reply::empty(204);
    }
  }
  if (route == QStringLiteral("daily_activity") && request.method == "POST") {
    return upsertDaily(request, userId);
  }
  return restError(404, "PGRST205", "Could not find the table in the schema cache");
}

// Works in two passes: the first checks the rows, the second stores them. An error reply in the
// first pass therefore leaves daily_ untouched, even when earlier rows of the batch were fine.
AccountServer::Reply AccountServer::upsertDaily(const Request& request, const std::string& userId) {
  const nlohmann::json rows = request.json();
  if (!rows.is_array()) {
    return restError(400, "PGRST102", "Empty or invalid json");
  }
  const QByteArray prefer = request.header("Prefer").value_or(QByteArray());
  // Overwriting needs both the Prefer header and the conflict columns in the query. With either
  // one lacking, a day already stored gives 409.
  const bool merge = prefer.contains("resolution=merge-duplicates") &&
                     request.query().contains(QStringLiteral("on_conflict=user_id,day"));
  static const char* keys[] = {"user_id", "day",      "seated_minutes", "active_minutes",
                               "steps",   "sessions", "source"};
  for (const auto& row : rows) {
    // Seven members here plus the presence of the seven names below means the row has exactly
    // those columns, with no extras. Those checks also make the lookups by key further down valid
    // on the const row.
    if (!row.is_object() || row.size() != 7) {
      return restError(400, "PGRST204", "All object keys must match");
    }
    for (const char* key : keys) {
      if (!row.contains(key)) {
        return restError(400, "PGRST204", std::string("Could not find the '") + key + "' column");
      }
    }
    if (row["user_id"] != userId) {
      return restError(403, "42501",
                       "new row violates row-level security policy for table \"daily_activity\"");
    }
    if (!merge && daily_.count({userId, row["day"].get<std::string>()})) {
      return restError(409, "23505",
                       "duplicate key value violates unique constraint \"daily_activity_pkey\"");
    }
  }
  for (const auto& row : rows) {
    // The new row replaces the stored one whole. Nothing is lost by that, because a row that
    // passed the checks carries all seven columns.
    daily_[{userId, row["day"].get<std::string>()}] = row;
  }
  if (prefer.contains("return=minimal")) {
    return Reply::empty(201);
  }
  return Reply::json(201, rows);
}

// The totals cover all days stored in daily_ for the user; no date range is applied here.
nlohmann::json AccountServer::weekRow(const User& u, bool isMe) const {
  nlohmann::json row = {
      {"user_id", u.id}, {"display_name", u.displayName}, {"hue", u.hue}, {"is_me", isMe}};
  // For a friend who does not share, the four totals are left out rather than set to zero. The
  // sort in friends_week relies on the missing "steps" to tell private from idle.
  if (isMe || u.shareActivity) {
    int64_t seated = 0, active = 0, steps = 0, days = 0;
    for (const auto& [key, day] : daily_) {
      if (key.first == u.id) {
        seated += day["seated_minutes"].get<int64_t>();
        active += day["active_minutes"].get<int64_t>();
        steps += day["steps"].get<int64_t>();
        // Counts days with some activity: active minutes of 0, 12 and 30 on three days give 2.
        days += day["active_minutes"].get<int64_t>() > 0 ? 1 : 0;
      }
    }
    row["seated_minutes"] = seated;
    row["active_minutes"] = active;
    row["steps"] = steps;
    row["days_active"] = days;
  }
  return row;
}

AccountServer::Reply AccountServer::rpc(const QString& function, const nlohmann::json& body,
                                        const std::string& userId) {
  // Functions without arguments also need a JSON object as body, so "{}" is the least a caller can
  // send.
  if (!body.is_object()) {
    return restError(400, "PGRST102", "Empty or invalid json");
  }
  if (function == QStringLiteral("friends_week")) {
    // The caller's row goes in first and counts as shared, so it has totals whatever the caller's
    // own setting is. The stable sort then keeps it ahead of friends with equal steps.
    nlohmann::json rows = nlohmann::json::array({weekRow(*user(userId), true)});
    for (const auto& f : friendships_) {
      if (f.status == "accepted" && (f.requester == userId || f.addressee == userId)) {
        if (const User* other = user(f.requester == userId ? f.addressee : f.requester)) {
          rows.push_back(weekRow(*other, false));
        }
      }
    }
    // Most steps first; those who keep their activity private last (stable otherwise).
    std::stable_sort(rows.begin(), rows.end(),
                     [](const nlohmann::json& a, const nlohmann::json& b) {
                       // A private row counts as -1 and so sorts below a sharing friend with 0
                       // steps. Own 4000, private, and 9000 come out as 9000, 4000, private.
                       const int64_t stepsA = a.contains("steps") ? a["steps"].get<int64_t>() : -1;
                       const int64_t stepsB = b.contains("steps") ? b["steps"].get<int64_t>() : -1;
                       return stepsA > stepsB;
                     });
    return Reply::json(200, rows);
  }
  if (function == QStringLiteral("incoming_friend_requests")) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& f : friendships_) {
      // Only requests waiting for the caller are listed; those the caller sent do not appear.
      if (f.status == "pending" && f.addressee == userId) {
        if (const User* other = user(f.requester)) {
          rows.push_back(
              {{"user_id", other->id}, {"display_name", other->displayName}, {"hue", other->hue}});
        }
      }
    }
    return Reply::json(200, rows);
  }
  if (function == QStringLiteral("send_friend_request")) {
    const std::string code = body.value("code", std::string());
    const User* other = nullptr;
    for (const auto& u : users_) {
      // There is no early exit, so if two users had the same code the later one would be taken.
      other = u.friendCode == code ? &u : other;
    }
    if (!other) {
      return restError(400, "P0001", "no user with that code");
    }
    if (other->id == userId) {
      return restError(400, "P0001", "that is your own code");
    }
    // Both directions are searched before a row is added. Asking again returns the present state
    // instead of adding a duplicate, and a request crossing an earlier one from the other user
    // turns that row into a friendship.
    for (auto& f : friendships_) {
      if (f.requester == other->id && f.addressee == userId) {
        f.status = "accepted";  // they asked first: friends at once
        return Reply::json(200, "accepted");
      }
      if (f.requester == userId && f.addressee == other->id) {
        return Reply::json(200, f.status == "accepted" ? "accepted" : "pending");
      }
    }
    // Reached only when no row links the two users in either direction, so this call does not
    // create a second row for a pair.
    friendships_.push_back({userId, other->id, "pending"});
    return Reply::json(200, "pending");
  }
  if (function == QStringLiteral("accept_friend_request")) {
    const std::string other = body.value("other", std::string());
    for (auto& f : friendships_) {
      // Only the addressee can accept; a requester naming the other user matches nothing here. The
      // reply is 204 even without a match, so repeating the call is harmless.
      if (f.requester == other && f.addressee == userId) {
        f.status = "accepted";
      }
    }
    return Reply::empty(204);
  }
  if (function == QStringLiteral("delete_my_account")) {
    std::erase_if(users_, [&](const User& u) { return u.id == userId; });
    std::erase_if(friendships_, [&](const Friendship& f) {
      return f.requester == userId || f.addressee == userId;
    });
    // Entries are keyed by (user id, day), so the first half of the key picks out the rows that
    // belong to the account.
    std::erase_if(daily_, [&](const auto& entry) { return entry.first.first == userId; });
    return Reply::empty(204);
  }
  return restError(404, "PGRST202",
                   "Could not find the function public." + function.toStdString() +
                       " without parameters in the schema cache");
}

}  // namespace oskavel

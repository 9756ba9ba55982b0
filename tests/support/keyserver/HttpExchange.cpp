/*
 * Looks up headers in a request and builds the replies to it, with error() resting on json() and
 * after() giving a delayed copy.
 */
#include "support/keyserver/HttpExchange.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace oskavel {

std::optional<std::string> HttpRequest::header(const std::string& name) const {
  std::string lower = name;
  // The map's names are in lower case, so "X-Token" is looked up as "x-token". The unsigned char
  // matters because tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = headers.find(lower);
  if (it == headers.end()) {
    return std::nullopt;
  }
  return it->second;
}

HttpReply HttpReply::json(int status, std::string body) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

HttpReply HttpReply::error(int status, const std::string& code, const std::string& message) {
  return json(status, nlohmann::json{{"error", code}, {"message", message}}.dump());
}

HttpReply HttpReply::dropped() {
  HttpReply reply;
  reply.action = Action::drop;
  return reply;
}

HttpReply HttpReply::after(std::chrono::milliseconds wait) const {
  HttpReply reply = *this;
  reply.delay = wait;
  return reply;
}

}  // namespace oskavel

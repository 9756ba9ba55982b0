/*
 * Looks up request headers and builds the replies a handler returns, each starting from the
 * default HttpReply and changing only some fields.
 */
#include "support/http/HttpExchange.h"

#include <strings.h>

#include <nlohmann/json.hpp>

namespace oskavel::test {

std::optional<std::string> HttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) {
      return value;
    }
  }
  return std::nullopt;
}

HttpReply HttpReply::json(int status, std::string body) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

HttpReply HttpReply::error(int status, const std::string& code, const std::string& message) {
  // The JSON library escapes quotes in both texts; dump() throws when one is not valid UTF-8.
  return json(status, nlohmann::json{{"error", code}, {"message", message}}.dump());
}

HttpReply HttpReply::dropped() {
  HttpReply reply;
  reply.action = Action::drop;
  return reply;
}

HttpReply HttpReply::after(std::chrono::milliseconds wait) const {
  // Changes a copy, so the original keeps its delay.
  HttpReply reply = *this;
  reply.delay = wait;
  return reply;
}

}  // namespace oskavel::test

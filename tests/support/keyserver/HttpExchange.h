#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace oskavel {

// One request as the local key server received it.
struct HttpRequest {
  std::string method;
  std::string target;                          // as sent, "/api/v1/keys?x=1"
  std::string path;                            // the target without its query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // The header's value, none when it was not sent (name in any case).
  std::optional<std::string> header(const std::string& name) const;
};

// What the local key server does with one request.
struct HttpReply {
  enum class Action {
    reply,  // answer with the status and body
    drop,   // close the connection without answering
  };

  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::chrono::milliseconds delay{0};  // waited before acting
  Action action = Action::reply;

  static HttpReply json(int status, std::string body);
  // A refusal in the key server's error format.
  static HttpReply error(int status, const std::string& code, const std::string& message);
  static HttpReply dropped();
  HttpReply after(std::chrono::milliseconds wait) const;
};

}  // namespace oskavel

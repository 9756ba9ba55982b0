#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// In oskavel::test: the application has an HttpReply of its own.
namespace oskavel::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One request as a local HTTP server received it.
struct HttpRequest {
  std::string method;
  std::string target;   // as sent, "/api/v1/keys?x=1"
  std::string path;     // the target without its query
  HttpHeaders headers;  // in the order they came, names as sent
  std::string body;

  // The first header of that name (in any case); none when it was not sent.
  std::optional<std::string> header(const std::string& name) const;
};

// What a local HTTP server does with one request.
struct HttpReply {
  enum class Action {
    reply,  // answer with the status, headers and body
    drop,   // close the connection without answering
  };

  int status = 200;
  std::string body;
  std::string contentType = "application/json";  // no Content-Type when empty
  HttpHeaders headers;                           // sent after the Content-Type
  std::chrono::milliseconds delay{0};            // waited before acting
  Action action = Action::reply;

  static HttpReply json(int status, std::string body);
  // A refusal as {"error": code, "message": message}.
  static HttpReply error(int status, const std::string& code, const std::string& message);
  static HttpReply dropped();
  HttpReply after(std::chrono::milliseconds wait) const;
};

}  // namespace oskavel::test

/*
 * Checks a request in a fixed order, method, headers, path and then JSON body, and stops at the
 * first failure with a text that describes it. bodyFields turns the path into the list of fields
 * its body must hold, and sameKind compares their JSON types. A body passes only with exactly
 * these fields.
 */
#include "support/keyserver/RequestChecks.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace oskavel {

namespace {

struct Field {
  const char* name;
  nlohmann::json::value_t kind;
};

using Kind = nlohmann::json::value_t;

std::optional<std::vector<Field>> bodyFields(const std::string& path) {
  auto endsWith = [&](const char* tail) { return path.ends_with(tail); };
  if (endsWith("/v1/challenge")) {
    return std::vector<Field>{{"serial", Kind::string}};
  }
  if (endsWith("/v1/keys")) {
    return std::vector<Field>{{"serial", Kind::string},
                              {"nonce", Kind::string},
                              {"expires", Kind::number_integer},
                              {"token", Kind::string},
                              {"signed", Kind::string}};
  }
  if (endsWith("/v1/activity")) {
    return std::vector<Field>{{"install", Kind::string},
                              {"app", Kind::string},
                              {"os", Kind::string},
                              {"model", Kind::string},
                              {"days", Kind::array}};
  }
  return std::nullopt;
}

bool sameKind(const nlohmann::json& value, Kind kind) {
  // The parser stores a non-negative integer as number_unsigned, so a plain type comparison would
  // refuse an "expires" of 100. is_number_integer accepts both signs and still refuses 1.5.
  if (kind == Kind::number_integer) {
    return value.is_number_integer();
  }
  return value.type() == kind;
}

}  // namespace

std::optional<std::string> keyServerRequestProblem(const test::HttpRequest& request) {
  if (request.method != "POST") {
    return "method " + request.method + " instead of POST";
  }
  if (request.header("Content-Type") != "application/json") {
    return "Content-Type is not application/json";
  }
  auto agent = request.header("User-Agent");
  // "Oskavel/" is 8 characters long, so a size of 8 means that no version follows the slash.
  if (!agent || !agent->starts_with("Oskavel/") || agent->size() == 8) {
    return "User-Agent is not Oskavel/<version>";
  }
  for (const char* name : {"X-Oskavel-OS", "X-Oskavel-Model", "X-Oskavel-Install"}) {
    auto value = request.header(name);
    if (!value || value->empty()) {
      return std::string("missing ") + name;
    }
  }
  auto fields = bodyFields(request.path);
  if (!fields) {
    return "unknown path " + request.path;
  }
  // The false turns exceptions off: text that does not parse gives a discarded value, which is no
  // object and is refused just below.
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) {
    return "body is not a JSON object";
  }
  for (const Field& field : *fields) {
    auto it = body.find(field.name);
    if (it == body.end() || !sameKind(*it, field.kind)) {
      return std::string("body field ") + field.name + " missing or of the wrong kind";
    }
  }
  // Every listed field has been found by now, so a different size can only mean extra ones: a
  // "v1/keys" body with 6 members is refused as going beyond 5.
  if (body.size() != fields->size()) {
    return "body has fields beyond " + std::to_string(fields->size());
  }
  return std::nullopt;
}

}  // namespace oskavel

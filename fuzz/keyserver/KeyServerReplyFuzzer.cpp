// Key-server replies from outside: any bytes with any status must give a record or a
// failure, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "chair/keyserver/KeyServerReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte picks the status; the rest is the body.
  static const int statuses[] = {200, 400, 401, 404, 429, 500};
  int status = statuses[data[0] % 6];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  oskavel::KeyServerReply reply{false, status, body, std::nullopt};
  (void)reply.interpret<oskavel::KeyChallenge>();
  (void)reply.interpret<oskavel::KeyServerKeys>();
  (void)reply.interpret<oskavel::ActivityReply>();
  auto failure = reply.interpret<oskavel::KeyChallenge>();
  if (auto* f = std::get_if<oskavel::KeyServer::Failure>(&failure)) {
    (void)f->description();
  }
  return 0;
}

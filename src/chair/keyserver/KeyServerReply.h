#pragma once

#include <optional>
#include <string>

#include "chair/keyserver/KeyServer.h"

namespace oskavel {

// What the transport brought back for one key-server request, in plain types, and
// the rules that turn it into the caller's record or a failure.
struct KeyServerReply {
  bool offline = false;                       // no network at all (the transport's judgement)
  std::optional<int> status;                  // set when an HTTP response arrived
  std::string data;                           // the response body
  std::optional<std::string> transportError;  // the platform's text, when it failed
  bool notSetUp = false;                      // no key server: nothing was sent

  // In this order: no key server; offline; a 200 whose body decodes as T; a body that decodes as
  // the server's error; any other response; no response at all.
  template <class T>
  KeyServer::Result<T> interpret() const;
};

extern template KeyServer::Result<KeyChallenge> KeyServerReply::interpret() const;
extern template KeyServer::Result<KeyServerKeys> KeyServerReply::interpret() const;
extern template KeyServer::Result<ActivityReply> KeyServerReply::interpret() const;

}  // namespace oskavel

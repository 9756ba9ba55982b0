#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>

#include "chair/keyserver/ActivityPayload.h"
#include "chair/keyserver/ActivityReply.h"
#include "chair/keyserver/KeyServerRecords.h"

namespace oskavel {

class Defaults;
class MacInfo;
class NetworkThread;
struct KeyServerReply;

// The key server's HTTPS JSON client: "v1/challenge", "v1/keys" and "v1/activity".
// Each call returns at once; its completion runs exactly once, later, on the network
// thread, with the reply record or a Failure. Nothing is retried here. When the
// network thread has already stopped (the process is ending) no request is made and
// the completion is dropped.
class KeyServer {
 public:
  struct Failure {
    std::optional<std::string> code;  // the server's code, "offline", or none
    std::string message;
    // The text shown to the user.
    std::string description() const;

    bool operator==(const Failure&) const = default;
    // For test output.
    friend void PrintTo(const Failure& failure, std::ostream* out) {
      *out << "Failure{" << failure.code.value_or("(none)") << ", \"" << failure.message << "\"}";
    }
  };

  template <class T>
  using Result = std::variant<T, Failure>;
  template <class T>
  using Completion = std::function<void(Result<T>)>;

  static constexpr std::chrono::milliseconds defaultTimeout{15000};

  // The failure of every request while no key server is set up.
  static constexpr const char* notSetUpCode = "not_set_up";
  static constexpr const char* notSetUpText = "The key server is not set up.";

  // `builtInBase` is the base used when the preference names none (this build's).
  KeyServer(Defaults& defaults, MacInfo& macInfo, NetworkThread& network,
            std::chrono::milliseconds timeout = defaultTimeout,
            std::string builtInBase = builtInURL());

  // The base URL of this build's key server; empty when the build names none.
  static std::string builtInURL();
  // The preference "keyServerURL" when it is a usable base, else the built-in one
  // (empty when there is none). Read on every request.
  std::string baseURL() const;
  // Whether there is a key server to talk to. Without one every request fails at
  // once with notSetUpText and nothing leaves the computer.
  bool isSetUp() const { return !baseURL().empty(); }
  // Keys travel in the replies, so a base must be https with a host, or http to a
  // loopback address (a local server); anything else is not usable.
  static bool isUsableBase(const std::string& text);

  void challenge(const std::string& serial, Completion<KeyChallenge> completion) const;
  // A pair whose serial is not the one asked for (letter case aside) is a failure.
  void keys(const KeyFetchRequest& request, Completion<KeyServerKeys> completion) const;
  void activity(const ActivityPayload& payload, Completion<ActivityReply> completion) const;

 private:
  void post(const char* path, std::optional<std::string> body,
            std::function<void(const KeyServerReply&)> done) const;

  Defaults& defaults_;
  MacInfo& macInfo_;
  NetworkThread& network_;
  std::chrono::milliseconds timeout_;
  std::string builtInBase_;
};

}  // namespace oskavel

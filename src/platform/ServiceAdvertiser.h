#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace oskavel {

// Announces a network service on the local network (DNS-SD over multicast DNS) so that
// phones find it by type without knowing the address.
class ServiceAdvertiser {
 public:
  enum class State {
    established,  // the service is announced under its name
    failed,       // it is not (no responder running, a conflict, a lost responder)
  };
  // Called from any thread, once per change of state; `error` describes a failure.
  using Handler = std::function<void(State state, const std::string& error)>;

  virtual ~ServiceAdvertiser() = default;

  // Starts announcing `name` of `type` ("_oskavel._tcp") on `port`, in the default
  // domain, without TXT records; replaces an earlier announcement.
  virtual void advertise(const std::string& name, const std::string& type, uint16_t port,
                         Handler handler) = 0;
  // Stops announcing; once it returns, the handler is not called again.
  virtual void withdraw() = 0;
};

}  // namespace oskavel

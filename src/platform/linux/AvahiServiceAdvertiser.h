#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ServiceAdvertiser.h"

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;

namespace oskavel {

// Announces a service through the Avahi daemon (multicast DNS responder). Runs Avahi's
// own poll thread, created on the first advertisement and stopped and joined when the
// object goes. Without a running daemon the failure is reported and the client waits
// for one to appear; the service is announced as soon as it does.
class AvahiServiceAdvertiser final : public ServiceAdvertiser {
 public:
  AvahiServiceAdvertiser() = default;
  ~AvahiServiceAdvertiser() override;
  AvahiServiceAdvertiser(const AvahiServiceAdvertiser&) = delete;
  AvahiServiceAdvertiser& operator=(const AvahiServiceAdvertiser&) = delete;

  void advertise(const std::string& name, const std::string& type, uint16_t port,
                 Handler handler) override;
  void withdraw() override;

 private:
  // All below run on Avahi's thread or with its lock held.
  static void clientChanged(AvahiClient* client, int state, void* self);
  static void groupChanged(AvahiEntryGroup* group, int state, void* self);
  void connectClient();
  void register_();
  void useAlternativeName();
  void dropGroup();
  void report(State state, const std::string& error);

  AvahiThreadedPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  AvahiEntryGroup* group_ = nullptr;
  bool wanted_ = false;
  std::string name_;
  std::string type_;
  uint16_t port_ = 0;
  Handler handler_;
  std::optional<State> reported_;
};

}  // namespace oskavel

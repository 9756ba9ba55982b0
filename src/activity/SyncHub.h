#pragma once

#include <cstdint>
#include <string>

namespace oskavel {

// What the phone sync server reads from and hands to the activity hub. Called on the
// sync thread, so implementations keep these safe to call from there.
class SyncHub {
 public:
  virtual ~SyncHub() = default;
  virtual std::string estimatorID() const = 0;
  virtual bool isActive() const = 0;
  // A stride sent by a phone, in metres.
  virtual void setStride(double meters) = 0;
};

// What the activity hub needs of the phone sync server.
class SyncAnnouncer {
 public:
  virtual ~SyncAnnouncer() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
  // The session log reached a new sequence number.
  virtual void announce(int64_t seq) = 0;
  // The hub's active flag flipped.
  virtual void announceState(bool active) = 0;
};

}  // namespace oskavel

#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "activity/PairedDevice.h"
#include "base/Date.h"

namespace oskavel {

// The paired phones and the pairing code, as the Activity window reads and changes
// them. The phone sync server is the one implementation; tests give a fake.
class PhonePairing {
 public:
  struct OpenCode {
    std::string code;
    Date expires;
    friend bool operator==(const OpenCode&, const OpenCode&) = default;
  };

  virtual ~PhonePairing() = default;

  // Paired phones in pairing order.
  virtual std::vector<PairedDevice> devices() const = 0;
  // Listening and advertised on the network.
  virtual bool isListening() const = 0;
  // The open code while it has not expired.
  virtual std::optional<OpenCode> pairingCode() const = 0;
  // Ids of the phones with an authenticated connection now.
  virtual std::set<std::string> connectedDeviceIDs() const = 0;

  virtual void openPairing() = 0;
  virtual void closePairing() = 0;
  // Removes the phone and tells its connections to unpair.
  virtual void forget(const std::string& deviceID) = 0;
};

}  // namespace oskavel

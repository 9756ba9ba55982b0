// The chair exchanges that ride on the reader loop: the identify dialogue, the
// key fetch and the Wi-Fi set-up. The reader calls each at its place in a pass;
// the identify dialogue and the key fetch have files of their own, the Wi-Fi
// set-up leaves the link alone until its state machine is plugged in.
#include "chair/OskavelController.h"

namespace oskavel {

// Lock held. A new link: identify, key-fetch and Wi-Fi set-up state start afresh
// (a Wi-Fi script still pending is failed).
void OskavelController::exchangesLinkUp() {
  keyFetchLinkUp();
}

// Lock held; a Wi-Fi set-up script is queued (the identify dialogue waits for it).
bool OskavelController::wifiScriptQueued() const {
  return false;
}

// Once per pass, no lock held; true when the set-up changed what the user sees.
bool OskavelController::driveWifiSetup(ChairLink&) {
  return false;
}

// Lock held; true when the line answered the current set-up step.
bool OskavelController::wifiReply(const std::string&, ChairLink&) {
  return false;
}

}  // namespace oskavel

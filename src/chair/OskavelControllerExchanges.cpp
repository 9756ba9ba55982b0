// The chair exchanges that ride on the reader loop: the identify dialogue, the
// key fetch and the Wi-Fi set-up. The reader calls each at its place in a pass;
// until their state machines are plugged in they leave the link alone.
#include "chair/OskavelController.h"

namespace oskavel {

// Lock held. A new link: identify, key-fetch and Wi-Fi set-up state start afresh
// (a Wi-Fi script still pending is failed).
void OskavelController::exchangesLinkUp() {}

// Once per pass, no lock held; writes the identify dialogue's opening and time-out.
void OskavelController::driveIdentify(ChairLink&) {}

// Once per pass on a USB link, no lock held; starts, re-sends and times out a fetch.
void OskavelController::driveKeyFetch(ChairLink&) {}

// Once per pass, no lock held; true when the set-up changed what the user sees.
bool OskavelController::driveWifiSetup(ChairLink&) {
  return false;
}

// Lock held; true when the line answered the current set-up step.
bool OskavelController::wifiReply(const std::string&, ChairLink&) {
  return false;
}

// Lock held; a line the set-up did not take: the identify steps and the firmware line.
void OskavelController::identifyLine(const std::string&, ChairLink&, bool&) {}

// Lock held; an identity answer that may complete a key check.
void OskavelController::chairAnswered(const OskavelID&) {}

// Lock held; a key fetch is waiting for the chair or the server.
bool OskavelController::keyFetchUnderWay() const {
  return false;
}

}  // namespace oskavel

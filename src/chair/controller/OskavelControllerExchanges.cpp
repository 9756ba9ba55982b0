// The chair exchanges that ride on the reader loop: the identify dialogue, the
// key fetch and the Wi-Fi set-up (OskavelControllerWifi.cpp). The reader calls each
// at its place in a pass; the identify dialogue and the key fetch have files of
// their own.
#include "chair/controller/OskavelController.h"

namespace oskavel {

// Lock held. A new link: identify, key-fetch and Wi-Fi set-up state start afresh
// (a Wi-Fi script still pending is failed).
void OskavelController::exchangesLinkUp() {
  keyFetchLinkUp();
  wifi_.linkUp();
}

// Lock held; a Wi-Fi set-up script is queued (the identify dialogue waits for it).
bool OskavelController::wifiScriptQueued() const {
  return wifi_.isRunning();
}

}  // namespace oskavel

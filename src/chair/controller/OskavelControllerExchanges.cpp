// The chair exchanges that ride on the reader loop: the identify dialogue, the key
// fetch and the Wi-Fi set-up. Each is a runner of its own; the reader drives all
// three once per pass, and each has a file here that feeds it and carries out what
// it hands back.
#include "chair/controller/OskavelController.h"

namespace oskavel {

// Lock held. A new link: identify, key-fetch and Wi-Fi set-up state start afresh
// (a Wi-Fi script still pending is failed).
void OskavelController::exchangesLinkUp() {
  identify_.linkUp();
  keyFetch_.linkUp();
  wifi_.linkUp();
}

bool OskavelController::driveExchanges(ChairLink& link, bool wifiOff) {
  driveIdentify(link);
  // Writes over Wi-Fi do nothing, so a key check there could only fail and keep
  // asking the server: the key fetch runs on USB links only.
  if (!link.isWireless()) {
    driveKeyFetch(link);
  }
  return driveWifiSetup(link, wifiOff);
}

}  // namespace oskavel

// The chair's Wi-Fi set-up inside the device controller: the runner is driven from
// the reader loop and started from the main thread, always under the lock; a
// finished run's log is written once the lock is released.
#include "chair/controller/OskavelController.h"
#include "chair/wifi/WifiText.h"
#include "platform/Paths.h"

namespace oskavel {

WifiLinkFacts OskavelController::wifiFacts(bool wifiOff) const {
  WifiLinkFacts facts;
  facts.onWifi = onWifi_;
  facts.identifyWaiting = identify_.isWaiting();
  facts.lastFrameAge = now() - lastFrame_;
  facts.format = format_;
  facts.k1 = parser_.k1();
  facts.k2 = parser_.k2();
  facts.wifiOff = wifiOff;
  return facts;
}

// Once per pass, no lock held; true when the set-up changed what the user sees.
bool OskavelController::driveWifiSetup(ChairLink& link, bool wifiOff) {
  bool changed = false;
  std::optional<WifiRunner::FinishedLog> finished;
  {
    std::lock_guard hold(lock_);
    changed = wifi_.drive(link, wifiFacts(wifiOff), now());
    // Also a log that a reply or a main-thread call finished since the last pass.
    finished = wifi_.takeFinishedLog();
  }
  writeWifiLog(finished);
  return changed;
}

void OskavelController::writeWifiLog(const std::optional<WifiRunner::FinishedLog>& finished) {
  if (finished) {
    auto folder = options_.wifiLogFolder.empty() ? Paths::logDirectory() : options_.wifiLogFolder;
    WifiLog::write(folder, finished->setupRun, finished->text);
  }
}

// Lock held; true when the line answered the current set-up step.
bool OskavelController::wifiReply(const std::string& line, ChairLink& link, bool wifiOff) {
  return wifi_.reply(line, link, wifiFacts(wifiOff), now());
}

std::optional<std::string> OskavelController::wifiProblem(const std::string& ssid,
                                                          const std::string& password) {
  return WifiText::wifiProblem(ssid, password);
}

// The demo has no chair to run a script on, nor a link that would ever end one.
void OskavelController::setUpWifi(const WifiPlan& plan) {
  if (demo_) {
    return;
  }
  bool wifiOff = wifiDisabled();
  std::lock_guard hold(lock_);
  wifi_.setUp(plan, wifiFacts(wifiOff), now());
}

void OskavelController::checkWifi() {
  if (demo_) {
    return;
  }
  std::lock_guard hold(lock_);
  wifi_.check(now());
}

void OskavelController::turnOffWifi() {
  if (demo_) {
    return;
  }
  std::lock_guard hold(lock_);
  wifi_.turnOff(now());
}

WifiSetupState OskavelController::wifiSetupState() {
  std::lock_guard hold(lock_);
  return wifi_.state();
}

std::optional<WifiChairStatus> OskavelController::wifiChairStatus() {
  std::lock_guard hold(lock_);
  return wifi_.chairStatus();
}

std::optional<std::pair<std::string, double>> OskavelController::wifiLastSeen() {
  std::lock_guard hold(lock_);
  if (!wifiSeen_) {
    return std::nullopt;
  }
  return std::make_pair(wifiSeen_->from, wifiSeen_->at);
}

std::optional<std::string> OskavelController::wifiSenderAddress() {
  std::lock_guard hold(lock_);
  return onWifi_ ? wifiSender_ : std::nullopt;
}

bool OskavelController::isOnWifi() {
  std::lock_guard hold(lock_);
  return portPath_.has_value() && onWifi_;
}

bool OskavelController::canSetUpWifi() {
  std::lock_guard hold(lock_);
  return chairLinked() && !onWifi_ && !wifi_.isRunning() && framesFlowing();
}

std::string OskavelController::wifiTranscript() {
  std::lock_guard hold(lock_);
  return wifi_.transcript();
}

}  // namespace oskavel

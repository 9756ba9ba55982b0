// The reader thread: one link at a time, read in slices, parsed, handled under the
// lock, the output loop woken for each frame; the pause between searches; or the
// demo loop.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/link/SerialPort.h"
#include "chair/link/UDPLink.h"
#include "chair/protocol/TextCase.h"
#include "engine/core/DemoScript.h"
#include "engine/core/Engine.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

namespace oskavel {

namespace {

constexpr int maxIDRequests = 10;
constexpr double idRequestSpacing = 1.5;
constexpr double searchPause = 1.0;
constexpr double demoPause = 0.01;
// The sender of UDP data whose address is not known.
constexpr const char* unknownSender = "?";
constexpr const char* demoName = "demo";  // the demo chair's port, format and firmware

}  // namespace

void OskavelController::readLoop() {
  std::filesystem::path folder = options_.deviceFolder;
  if (folder.empty() && !options_.serialCandidates) {
    folder = SerialPort::candidateFolder();
  }
  devices_ = std::make_unique<SerialDeviceWatch>(folder);
  bool datagram = false;
  while (running_) {
    // What appeared before this search is tried by it; only what comes later may
    // cut the waits short.
    devices_->takeChanges();
    devicesAppeared_ = false;
    std::vector<std::string> candidates = serialCandidates();
    // A datagram woke the search: the Wi-Fi chair is heard out first, without
    // probing the serial ports that did not answer a moment ago.
    std::unique_ptr<ChairLink> link =
        datagram ? openWifi(std::set<std::string>(candidates.begin(), candidates.end()))
                 : search(candidates);
    if (!link) {
      datagram = waitForChair(candidates) == SearchWake::datagram;
      continue;
    }
    datagram = false;
    searchSocket_.reset();  // the port is the passive listener's, or the link's
    runLink(*link);
  }
  searchSocket_.reset();
}

bool OskavelController::devicesChanged() {
  std::vector<std::string> changes =
      devices_ ? devices_->takeChanges() : std::vector<std::string>{};
  if (changes.empty()) {
    return devicesAppeared_;
  }
  std::vector<std::string> candidates = serialCandidates();
  for (const auto& path : changes) {
    if (std::find(candidates.begin(), candidates.end(), path) != candidates.end()) {
      devicesAppeared_ = true;
    }
  }
  return devicesAppeared_;
}

bool OskavelController::searchNeedsAPause(const std::vector<std::string>& candidates) const {
  // A port that is there but did not answer may start to, and a UDP port that could
  // not be bound may be free later: neither says so. Nor does a new device where
  // the device folder is not watched.
  if (!devices_ || devices_->fd() < 0 || (!searchSocket_ && !wifiDisabled())) {
    return true;
  }
  return std::any_of(candidates.begin(), candidates.end(),
                     [](const std::string& path) { return ::access(path.c_str(), F_OK) == 0; });
}

OskavelController::SearchWake OskavelController::waitForChair(
    const std::vector<std::string>& candidates) {
  // Otherwise nothing can turn up without a sound: a new serial device shows in the
  // device watch, a chair on Wi-Fi sends to the search's socket, a stop raises the
  // signal. The wait has no end of its own then.
  std::optional<double> pause;
  if (searchNeedsAPause(candidates)) {
    pause = searchPause;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(searchPause);
  const int socket = searchSocket_ ? searchSocket_->fd() : -1;
  waitingForAReason_ = !pause;
  SearchWake wake = SearchWake::pause;
  while (running_ && !devicesChanged()) {
    std::optional<double> left;
    if (pause) {
      left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      if (*left <= 0) {
        break;
      }
    }
    const std::vector<bool> readable =
        wake_.waitForAny(left, {devices_ ? devices_->fd() : -1, socket});
    if (readable[1]) {
      wake = SearchWake::datagram;
      break;
    }
    if (!readable[0]) {
      break;  // the pause is over, or the controller stops
    }
  }
  waitingForAReason_ = false;
  return wake;
}

void OskavelController::connectLink(ChairLink& link) {
  {
    std::lock_guard hold(lock_);
    portPath_ = link.path();
    onWifi_ = link.isWireless();
    auto* udp = dynamic_cast<UDPLink*>(&link);
    wifiSender_ = udp != nullptr ? udp->sender() : std::nullopt;
    exchangesLinkUp();
    serial_.reset();
    lastID_.reset();
    keyTrouble_.clear();
    // A new link starts with a clean parser: no bytes or strong frame of the last
    // chair may be taken for this one.
    parser_.reset();
    parser_.setKeys(keyStore_.keys(std::nullopt));
    engine_.recenter();
  }
  Log::write(LogService::chair, LogLevel::debug,
             "Chair link up: " + link.path() + (link.isWireless() ? " (Wi-Fi)" : ""));
  notifyChange();
}

void OskavelController::runLink(ChairLink& link) {
  connectLink(link);
  double lastIDRequest = distantPast;
  int idRequests = 0;
  bool flowing = false;  // frames came within the last second, at the last pass
  std::unique_ptr<UDPLink> passive;
  auto openPassive = [&] {
    passive.reset();
    if (!link.isWireless() && !wifiDisabled()) {
      auto known = serialCandidates();
      UDPLink::Environment environment = udpEnvironment();
      // Read without waiting: the device watch would only end those reads early.
      environment.devicesFd = -1;
      passive = UDPLink::open(options_.udpPort, std::set<std::string>(known.begin(), known.end()),
                              std::numeric_limits<double>::max(), environment);
    }
  };
  openPassive();

  // Reads that bring only frames come a hundred times a second; the rest of the loop's
  // work (the passive Wi-Fi listener, the chair's identity, the preference, the
  // exchanges) runs after any other read and otherwise every `housekeepingSpacing`.
  double nextHousekeeping = distantPast;
  bool onlyFrames = false;
  Bytes bytes;  // kept from read to read, as the parser's events are
  bool wifiOff = wifiDisabled();
  while (running_) {
    const bool housekeeping = !onlyFrames || now() >= nextHousekeeping;
    bool stopped = false;
    if (housekeeping) {
      nextHousekeeping = now() + housekeepingSpacing;
      if (passive) {
        auto heard = passive->read(0);
        if (!heard) {
          openPassive();  // a new serial device appeared; listen on with it known
        } else if (!heard->empty()) {
          std::lock_guard hold(lock_);
          wifiSeen_ = WifiSeen{passive->sender().value_or(unknownSender), now()};
        }
      }
      bool serialKnown;
      {
        std::lock_guard hold(lock_);
        serialKnown = serial_.has_value();
        const bool nowFlowing = framesFlowing();
        // No longer running once its frames stop: nothing else would tell.
        stopped = flowing && !nowFlowing;
        flowing = nowFlowing;
      }
      if (!serialKnown && !link.isWireless() && idRequests < maxIDRequests &&
          now() - lastIDRequest > idRequestSpacing) {
        // One the random source could not make goes nowhere, like a lost write: it
        // counts, and the next follows at the usual spacing.
        if (auto request = OskavelParser::idRequest(random_)) {
          link.write(*request);
        }
        lastIDRequest = now();
        ++idRequests;
      }
    }

    if (!link.readInto(readSlice, bytes) || !running_) {
      break;
    }
    bool changed = false;
    if (housekeeping) {
      wifiOff = wifiDisabled();
      if (link.isWireless() && (wifiOff || devicesChanged())) {
        break;  // Wi-Fi turned off, or a serial device to try first
      }
      changed = driveExchanges(link, wifiOff) || stopped;
    }
    onlyFrames = !bytes.empty();
    if (!bytes.empty()) {
      changed = handleBytes(bytes, link, wifiOff, &onlyFrames) || changed;
    }
    reportCalibration();
    if (changed) {
      notifyChange();
      onlyFrames = false;
    }
  }
  endLink();
}

bool OskavelController::handleBytes(const Bytes& bytes, ChairLink& link, bool wifiOff,
                                    bool* onlyFrames) {
  bool changed = false;
  bool frames = false;
  bool others = false;
  bool wake = false;
  KeyStoreWrites writes;
  std::vector<AnsweredWatch> answered;
  {
    std::lock_guard hold(lock_);
    parser_.feed(bytes, events_);
    for (const OskavelEvent& event : events_) {
      const bool frame = event.asFrame() != nullptr;
      frames = frames || frame;
      others = others || !frame;
      handle(event, link, wifiOff, changed);
    }
    writes = keyStore_.takeWrites();  // a chair marked seen
    wake = frames && !serveFramesWhileQuiet(lastFrame_);
    if (frames && !watches_.empty()) {
      answered = takeAnsweredWatches();
    }
  }
  tellWatchers(std::move(answered));
  try {
    writes.run();
  } catch (...) {
    // The mark stays in memory; the next write of the file keeps it.
  }
  if (wake) {
    wakeOutputForFrame();  // the output loop passes at once with what the frames gave
  }
  if (onlyFrames) {
    *onlyFrames = frames && !others;
  }
  return changed;
}

void OskavelController::handle(const OskavelEvent& event, ChairLink& link, bool wifiOff,
                               bool& changed) {
  if (const OskavelFrame* frame = event.asFrame()) {
    const double time = now();
    engine_.handle(*frame);
    countSteps(time);
    changed = changed || time - lastFrame_ > runningFrameAge;
    lastFrame_ = time;
    format_ = frame->format;
    keyTrouble_.clear();
    if (onWifi_) {
      wifiSeen_ = WifiSeen{wifiSender_.value_or(unknownSender), lastFrame_};
      if (!serial_ && parser_.lastStrongFrame()) {
        if (auto match = keyStore_.match(*parser_.lastStrongFrame())) {
          serial_ = match->first;
          try {
            keyStore_.markSeen(match->first);
          } catch (...) {
          }
          changed = true;
        }
      }
    }
  } else if (const OskavelID* id = event.asID()) {
    const OskavelID& answer = *id;
    changed = changed || serial_ != answer.serial;
    serial_ = answer.serial;
    lastID_ = answer;
    parser_.setKeys(keyStore_.keys(answer.serial));
    if (parser_.keys()) {
      try {
        keyStore_.markSeen(answer.serial);
      } catch (...) {
      }
    }
    keyFetch_.chairAnswered(answer);
  } else if (const std::string* line = event.asInfo()) {
    if (wifiReply(*line, link, wifiOff)) {
      changed = true;
      return;
    }
    identifyLine(*line, link, changed);
  } else {
    bool macFailed = event.isMacFailed();
    // Another stored pair that fits the chair's newest strong frame is tried first.
    if (parser_.lastStrongFrame()) {
      auto match = keyStore_.match(*parser_.lastStrongFrame());
      if (match && (!parser_.keys() || *parser_.keys() != match->second) &&
          (!serial_ || TextCase::upper(*serial_) == match->first)) {
        parser_.setKeys(match->second);
        if (onWifi_ && !serial_) {
          serial_ = match->first;
        }
        return;
      }
    }
    if (keyTrouble_.count(macFailed)) {
      changed = true;
    }
  }
}

void OskavelController::endLink() {
  std::optional<WifiRunner::FinishedLog> wifiLog;
  std::optional<std::string> ended;
  {
    std::lock_guard hold(lock_);
    // A run that a reply of the last batch ended has its log written now: no pass
    // of this link follows to do it.
    wifiLog = wifi_.takeFinishedLog();
    ended = portPath_;
    portPath_.reset();
    onWifi_ = false;
    serial_.reset();
    // The chair is gone now, not half a second from now: otherwise the output loop
    // would go on ticking the last pose and press the keys just released again.
    lastFrame_ = distantPast;
    engine_.releaseAll();
    stepEstimator_->reset();
  }
  writeWifiLog(wifiLog);
  if (ended) {
    Log::write(LogService::chair, LogLevel::debug, "Chair link ended: " + *ended);
  }
  notifyChange();
}

void OskavelController::demoLoop() {
  {
    std::lock_guard hold(lock_);
    portPath_ = demoName;
    serial_ = "DEMO";
    identify_.known(demoName);  // no identify dialogue
    engine_.recenter();
  }
  notifyChange();
  double start = now();
  while (running_) {
    auto pose = DemoScript::pose(now() - start);
    bool changed;
    std::vector<AnsweredWatch> answered;
    {
      std::lock_guard hold(lock_);
      const double time = now();
      engine_.handle(OskavelFrame{pose.angles, demoName});
      countSteps(time);
      changed = time - lastFrame_ > runningFrameAge;
      lastFrame_ = time;
      format_ = demoName;
      if (pose.step != demoStep_) {
        demoStep_ = pose.step;
        changed = true;
      }
      if (!watches_.empty()) {
        answered = takeAnsweredWatches();
      }
    }
    tellWatchers(std::move(answered));
    wakeOutputForFrame();
    reportCalibration();
    if (changed) {
      notifyChange();
    }
    wake_.waitFor(demoPause);
  }
}

}  // namespace oskavel

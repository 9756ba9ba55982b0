// Finding the chair: serial candidates first (probe, remember, revive), then Wi-Fi.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "chair/link/SerialPort.h"
#include "chair/link/UDPLink.h"
#include "chair/protocol/ChairCommandLine.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

constexpr double probeSeconds = 1.5;
constexpr double wifiProbeSeconds = 1.0;
constexpr double wifiSilence = 10.0;  // a Wi-Fi link ends after that long without data
constexpr double exitSpacing = 0.02;
constexpr size_t rememberedPorts = 8;

// No keys are set on a probe's parser, so an encrypted stream shows up as these error events and
// still counts as a streaming chair.
bool holdsFrames(const std::vector<OskavelEvent>& events) {
  return std::any_of(events.begin(), events.end(), [](const OskavelEvent& event) {
    return event.asFrame() != nullptr || event.isEncryptedNoKey() || event.isMacFailed();
  });
}

bool holdsEnterCommandMode(const std::vector<OskavelEvent>& events) {
  return std::any_of(events.begin(), events.end(), [](const OskavelEvent& event) {
    const std::string* line = event.asInfo();
    return line != nullptr && line->find(ChairCommandLine::enteredReply) != std::string::npos;
  });
}

}  // namespace

int32_t OskavelController::millisecondsUntil(double deadline) const {
  double left = std::ceil((deadline - now()) * 1000);
  return static_cast<int32_t>(std::clamp(left, 0.0, double{std::numeric_limits<int32_t>::max()}));
}

std::unique_ptr<ChairLink> OskavelController::search(const std::vector<std::string>& candidates) {
  for (const auto& path : candidates) {
    if (!running_) {
      return nullptr;
    }
    std::unique_ptr<SerialPort> port = SerialPort::open(path, wake_.fd());
    if (!port) {
      continue;
    }
    OskavelParser probe;
    if (auto request = OskavelParser::idRequest(random_)) {
      port->write(*request);  // without one, only a chair that streams is found
    }
    Probe heard = listen(*port, probe, probeSeconds);
    auto remembered = Preferences::oskavelPorts.read(defaults_);
    bool isRemembered = std::find(remembered.begin(), remembered.end(), path) != remembered.end();
    if (heard.frames) {
      if (!isRemembered) {
        rememberPort(path);
      }
      return port;
    }
    if (!running_) {
      return nullptr;
    }
    if (isRemembered) {
      if (revive(*port, probe) || heard.any) {
        return port;
      }
    } else if (candidates.size() == 1) {
      if (heard.any) {
        revive(*port, probe);
        return port;
      }
    } else if (heard.any) {
      return port;
    }
  }
  if (!running_) {
    return nullptr;
  }
  return openWifi(std::set<std::string>(candidates.begin(), candidates.end()));
}

void OskavelController::rememberPort(const std::string& path) {
  auto ports = Preferences::oskavelPorts.read(defaults_);
  if (std::find(ports.begin(), ports.end(), path) != ports.end()) {
    return;
  }
  ports.push_back(path);
  if (ports.size() > rememberedPorts) {
    ports.erase(ports.begin(), ports.end() - rememberedPorts);
  }
  Preferences::oskavelPorts.write(defaults_, ports);
}

OskavelController::Probe OskavelController::listen(ChairLink& port, OskavelParser& parser,
                                                   double seconds) {
  Probe heard;
  double deadline = now() + seconds;
  // A stop ends the probe at once: the wait then wakes every read.
  while (running_) {
    // One wait for the rest of the window: a read returns as soon as bytes come.
    auto bytes = port.read(millisecondsUntil(deadline));
    if (!bytes) {
      heard.frames = false;
      return heard;
    }
    if (!bytes->empty()) {
      auto events = parser.feed(*bytes);
      if (!events.empty()) {
        heard.frames = holdsFrames(events);
        heard.entered = heard.entered || holdsEnterCommandMode(events);
        heard.any = true;
        if (heard.frames || now() >= deadline) {
          return heard;
        }
        continue;
      }
    }
    if (now() >= deadline) {
      heard.frames = false;
      return heard;
    }
  }
  heard.frames = false;
  return heard;
}

bool OskavelController::revive(ChairLink& port, OskavelParser& parser) {
  // The pairs are copied so that the lock is not held through the writes and waits below, which
  // can take seconds.
  std::vector<OskavelKeys> pairs;
  {
    std::lock_guard hold(lock_);
    for (const auto& [serial, keys] : keyStore_.all()) {
      pairs.push_back(keys);
    }
  }
  auto sendExit = [&] {
    if (pairs.empty()) {
      std::string text = std::string(ChairCommandLine::exit) + "\n";
      port.write(Bytes(text.begin(), text.end()));
      return;
    }
    // Which chair is on the port is not known, so the exit goes out once for each complete pair.
    for (const auto& keys : pairs) {
      auto k1 = keys.k1();
      auto k2 = keys.k2();
      if (!k1 || !k2) {
        continue;
      }
      if (auto exit = OskavelParser::encodeCommand(ChairCommandLine::exit, *k1, *k2, random_)) {
        port.write(*exit);
      }
      wake_.waitFor(exitSpacing);
    }
  };
  sendExit();
  Probe heard = listen(port, parser, probeSeconds);
  if (heard.frames) {
    return true;
  }
  // Only a chair that reports entering command mode gets the second exit and, failing that, the
  // '#'; with all three listens used up this takes about 4.5 seconds.
  if (!heard.entered || !running_) {
    return false;
  }
  sendExit();
  if (listen(port, parser, probeSeconds).frames) {
    return true;
  }
  if (!running_) {
    return false;
  }
  port.write({'#'});
  return listen(port, parser, probeSeconds).frames;
}

UDPLink::Environment OskavelController::udpEnvironment() const {
  UDPLink::Environment environment;
  environment.serialCandidates = [this] { return serialCandidates(); };
  environment.wakeFd = wake_.fd();
  environment.devicesFd = devices_ ? devices_->fd() : -1;
  return environment;
}

std::unique_ptr<ChairLink> OskavelController::openWifi(const std::set<std::string>& knownUSB) {
  if (wifiDisabled()) {
    searchSocket_.reset();  // no UDP listening at all while Wi-Fi is off
    return nullptr;
  }
  if (!searchSocket_) {
    // Kept open while the search goes on, so that the chair's first datagram wakes
    // it; it becomes the link once a datagram makes sense.
    searchSocket_ = UDPLink::open(options_.udpPort, knownUSB, std::numeric_limits<double>::max(),
                                  udpEnvironment());
    if (!searchSocket_) {
      return nullptr;
    }
  }
  OskavelParser probe;
  // Heard: the sender has a second from its first datagram to send a frame.
  std::optional<double> deadline;
  while (running_) {
    auto bytes = searchSocket_->read(deadline ? millisecondsUntil(*deadline) : 0);
    if (!bytes) {
      searchSocket_.reset();  // a new serial device: the search tries it first
      return nullptr;
    }
    if (devicesChanged()) {
      return nullptr;
    }
    if (!bytes->empty()) {
      if (!probe.feed(*bytes).empty()) {
        searchSocket_->relink(knownUSB, wifiSilence);
        return std::move(searchSocket_);
      }
      deadline = deadline.value_or(now() + wifiProbeSeconds);
    } else if (!deadline || now() >= *deadline) {
      break;
    }
  }
  if (deadline) {
    // A sender that made no sense in its second: listen afresh, for anyone.
    searchSocket_.reset();
  }
  return nullptr;
}

}  // namespace oskavel

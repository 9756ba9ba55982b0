/*
 * Runs a controller against an emulated chair, both on one clock that can go faster than real
 * time. A test prepares the key store, preferences and engine, calls start and then waits. The
 * waits call pump, which moves the chair's time on and sends out its bytes or datagrams, while the
 * controller reads them on its own threads through a symlinked pseudo-terminal or the rig's UDP
 * port.
 */
#include "ControllerRig.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "base/Hex.h"

namespace oskavel {

namespace {

const Bytes key1 = *Hex::bytes("000102030405060708090a0b0c0d0e0f");
const Bytes key2 = *Hex::bytes("101112131415161718191a1b1c1d1e1f");
const Bytes ecbKey = *Hex::bytes("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

}  // namespace

ChairEmulator::Config ControllerRig::strongChair() {
  return chairOf("strong");
}

ChairEmulator::Config ControllerRig::chairOf(const std::string& format) {
  ChairEmulator::Config config;
  config.format = format;
  config.key1 = key1;
  config.key2 = key2;
  config.ecbKey = ecbKey;
  return config;
}

OskavelKeys ControllerRig::chairKeys() {
  return {Hex::string(key1), Hex::string(key2)};
}

const std::string& ControllerRig::chairSerial() {
  static const std::string serial = ChairEmulator::Config().serial;
  return serial;
}

ControllerRig::ControllerRig(ChairEmulator::Config chairConfig, Cable cable, double speed)
    : keyStore(std::make_unique<KeyStore>(dir.path())),
      chair(std::move(chairConfig)),
      port(dir.path() / "ttyACM0"),
      cable_(cable),
      speed_(speed) {
  engine.sink = sink;
  if (cable_ == Cable::serial) {
    replug();
  } else if (cable_ == Cable::wifi) {
    udp_ = std::make_unique<ChairUdp>(udpPort);
  }
}

ControllerRig::~ControllerRig() {
  // Fields declared after controller, such as cable_ and origin_, would otherwise end before it,
  // while its threads can still read them through the option callbacks.
  destroy();
}

OskavelControllerOptions ControllerRig::options(
    const std::function<void(OskavelControllerOptions&)>& tune) {
  OskavelControllerOptions options;
  std::string path = port.string();
  options.serialCandidates = [this, path] {
    return cable_ == Cable::serial ? std::vector<std::string>{path} : std::vector<std::string>{};
  };
  options.deviceFolder = dir.path();  // where the port's symlink appears
  options.udpPort = udpPort;
  options.gameBridgePort = 0;
  // The Wi-Fi set-up's logs stay in the rig's folder, never the user's log folder.
  options.wifiLogFolder = dir.path() / "logs";
  options.demo = false;
  options.clock = [this] { return now(); };
  options.mainQueue = [](std::function<void()> block) { block(); };
  // Comes last, so that a test's choices win over the ones above.
  if (tune) {
    tune(options);
  }
  return options;
}

void ControllerRig::start(const std::function<void(OskavelControllerOptions&)>& tune) {
  controller = std::make_unique<OskavelController>(engine, *keyStore, defaults, options(tune));
  controller->onChange = [this] { ++changes; };
  controller->start();
}

void ControllerRig::destroy() {
  controller.reset();
}

double ControllerRig::now() const {
  return speed_ * std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void ControllerRig::pump() {
  double time = now();
  if (pty_ && pty_->plugged()) {
    pty_->pump(time);
  } else if (udp_) {
    chair.advanceTo(time);
    udp_->sendRecords(chair.takeRecords());
  } else {
    // With no link the chair's clock still runs, and its output is dropped instead of piling up
    // for the next link.
    chair.advanceTo(time);
    chair.takeOutput();
  }
}

bool ControllerRig::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    // Pumping comes before the check, so a condition that already holds still gets one pump.
    pump();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    ::poll(nullptr, 0, 1);  // pace the chair: about a millisecond between pumps
  }
}

void ControllerRig::runFor(double seconds) {
  double until = now() + seconds;
  // The limit is in real time: 5 s at speed 10 should take 500 ms, and 5000 ms of slack is added.
  waitUntil([&] { return now() >= until; },
            std::chrono::milliseconds(static_cast<int64_t>(seconds / speed_ * 1000) + 5000));
}

void ControllerRig::leanTo(const std::array<double, 7>& pose, double stepDegrees) {
  double largest = 0;
  for (size_t i = 0; i < pose.size(); ++i) {
    largest = std::max(largest, std::fabs(pose[i] - pose_[i]));
  }
  // A lean from 0 to 20 degrees in steps of 2 takes 10 poses; an unchanged pose still takes one.
  int steps = std::max(1, static_cast<int>(std::ceil(largest / stepDegrees)));
  double period = 1.0 / chair.config().frameRate;
  const std::array<double, 7> from = pose_;
  for (int k = 1; k <= steps; ++k) {
    for (size_t i = 0; i < pose.size(); ++i) {
      pose_[i] = from[i] + (pose[i] - from[i]) * k / steps;
    }
    chair.setPose(pose_);
    runFor(period * 1.5);  // at least one frame of each step
  }
}

void ControllerRig::unplug() {
  if (pty_) {
    pty_->unplug();
  }
}

bool ControllerRig::moveToWifi() {
  const auto& client = chair.wifiClient();
  if (!client || !chair.wifiOn()) {
    return false;
  }
  // The cable goes first because pump prefers a plugged pseudo-terminal and would not get to the
  // datagrams.
  unplug();
  udp_ = std::make_unique<ChairUdp>(client->port, client->host);
  cable_ = Cable::wifi;
  return true;
}

void ControllerRig::moveToCable() {
  // If the sender stayed, pump would turn to it again at the next unplug.
  udp_.reset();
  cable_ = Cable::serial;
  replug();
}

void ControllerRig::replug() {
  pty_ = std::make_unique<ChairPty>(chair);
  // create_symlink fails on an existing path, so the old link is removed first. The controller
  // keeps one port path even if the new pseudo-terminal has a different one.
  std::filesystem::remove(port);
  std::filesystem::create_symlink(pty_->path(), port);
}

}  // namespace oskavel

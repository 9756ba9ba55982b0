#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "chair/controller/OskavelController.h"
#include "chair/link/ChairLink.h"
#include "chair/link/PeriodicDeadline.h"

namespace oskavel {

// Readable statuses in failed comparisons.
inline void PrintTo(const OskavelController::Status& status, std::ostream* out) {
  static const char* const names[] = {"waiting",      "needsKeys", "wrongKeys",
                                      "fetchingKeys", "running",   "searching"};
  *out << names[static_cast<int>(status.kind)] << "(port \"" << status.port << "\", serial "
       << (status.serial ? "\"" + *status.serial + "\"" : std::string("none")) << ", format \""
       << status.format << "\")";
}

// A USB link that never has data and keeps every write, for passes driven by hand.
class RecordingSerialLink : public ChairLink {
 public:
  explicit RecordingSerialLink(std::string path = "/dev/ttyACM0") : path_(std::move(path)) {}
  std::string path() const override { return path_; }
  bool isWireless() const override { return false; }
  std::optional<Bytes> read(int32_t) override { return Bytes{}; }
  void write(const Bytes& bytes) override { written.push_back(bytes); }
  std::vector<Bytes> written;

 private:
  std::string path_;
};

// Drives the controller's reader and output passes without its threads, on a clock
// the test sets: what otherwise only those two threads show.
struct OskavelControllerTestAccess {
  using OutputState = OskavelController::OutputState;

  using OutputPass = OskavelController::OutputPass;

  static OutputState outputState(double start) { return OutputState(start); }
  // One of the output loop's 120 Hz passes; the frame for games, if any.
  static std::optional<std::string> pass(OskavelController& c, OutputState& state, double time,
                                         int clients = 0, int playing = 0) {
    return c.outputPass(state, time, clients, playing, true).gameFrame;
  }
  // A pass of the output loop, one of the 120 Hz ones or one a frame brought forward.
  static OutputPass fullPass(OskavelController& c, OutputState& state, double time, int clients,
                             int playing, bool onSchedule) {
    return c.outputPass(state, time, clients, playing, onSchedule);
  }
  // Whether a handled frame wakes the output loop for a pass of its own when the
  // loop's next 120 Hz pass is `untilNextPass` seconds away (none: the loop is parked).
  static bool frameWakesOutput(OskavelController& c, std::optional<double> untilNextPass) {
    c.nextPassNs_ = untilNextPass ? monotonicNs() + static_cast<int64_t>(*untilNextPass * 1e9)
                                  : OskavelController::parked;
    c.wakeOutputForFrame();
    return c.outputWake_.waitUntil(WakeFlag::Clock::now());
  }
  static void linkUp(OskavelController& c, ChairLink& link) { c.connectLink(link); }
  // The reader's search waits with no end of its own, for a device, a datagram or a
  // stop.
  static bool searchWaitsForAReason(OskavelController& c) { return c.waitingForAReason_; }
  static void linkEnd(OskavelController& c) { c.endLink(); }
  // The exchanges of one reader pass (identify, key fetch, Wi-Fi set-up).
  static bool exchanges(OskavelController& c, ChairLink& link) {
    return c.driveExchanges(link, c.wifiDisabled());
  }
  // Handles what one read gave, as bytes or as the events the parser made of them;
  // whether it changed what is shown.
  static bool read(OskavelController& c, ChairLink& link, const Bytes& bytes) {
    bool changed = c.handleBytes(bytes, link, c.wifiDisabled());
    c.reportCalibration();
    return changed;
  }
  static bool feed(OskavelController& c, ChairLink& link, const std::vector<OskavelEvent>& events) {
    bool changed = false;
    bool wifiOff = c.wifiDisabled();
    {
      std::lock_guard hold(c.lock_);
      for (const auto& event : events) {
        c.handle(event, link, wifiOff, changed);
      }
    }
    c.reportCalibration();
    return changed;
  }
  // Frames handled as the reader handles them; whether they woke the output loop.
  static bool framesWakeOutput(OskavelController& c, ChairLink& link,
                               const std::vector<OskavelEvent>& events) {
    feed(c, link, events);
    bool served = false;
    {
      std::lock_guard hold(c.lock_);
      served = c.serveFramesWhileQuiet(c.now());
    }
    if (!served) {
      c.wakeOutputForFrame();
    }
    return c.outputWake_.waitUntil(WakeFlag::Clock::now());
  }
  // What the output loop does first when a wake ends its wait on a quiet engine.
  static void resumeFromQuiet(OskavelController& c, OutputState& state) {
    c.resumeFromQuiet(state);
  }
  // Whether another thread could take the controller's lock now: with the
  // controller's own threads not started, false means the caller holds it.
  static bool lockIsFree(OskavelController& c) {
    bool free = false;
    std::thread([&] {
      if (c.lock_.try_lock()) {
        free = true;
        c.lock_.unlock();
      }
    }).join();
    return free;
  }
};

}  // namespace oskavel

#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "chair/controller/OskavelController.h"
#include "chair/link/ChairLink.h"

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

// Reaches the controller's passes without its threads, for tests on a clock they set.
struct OskavelControllerTestAccess {
  using OutputState = OskavelController::OutputState;

  static OutputState outputState(double start) {
    OutputState state;
    state.start = state.previous = start;
    return state;
  }
  static std::optional<std::string> pass(OskavelController& c, OutputState& state, double time,
                                         int clients = 0, int playing = 0) {
    return c.outputPass(state, time, clients, playing);
  }
  static void linkUp(OskavelController& c, ChairLink& link) { c.connectLink(link); }
  static void linkEnd(OskavelController& c) { c.endLink(); }
  // Handles one batch of events as the reader does; whether it changed what is shown.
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
  static void driveIdentify(OskavelController& c, ChairLink& link) { c.driveIdentify(link); }
  static bool driveWifi(OskavelController& c, ChairLink& link) {
    return c.driveWifiSetup(link, c.wifiDisabled());
  }
  static std::vector<OskavelEvent> parse(OskavelController& c, const Bytes& bytes) {
    std::lock_guard hold(c.lock_);
    return c.parser_.feed(bytes);
  }
  static std::optional<OskavelKeys> parserKeys(OskavelController& c) {
    std::lock_guard hold(c.lock_);
    return c.parser_.keys();
  }
  static size_t parserBuffered(OskavelController& c) {
    std::lock_guard hold(c.lock_);
    return c.parser_.buf().size();
  }
  static bool parserHoldsStrongFrame(OskavelController& c) {
    std::lock_guard hold(c.lock_);
    return c.parser_.lastStrongFrame().has_value();
  }
};

}  // namespace oskavel

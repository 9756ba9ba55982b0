#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chair/controller/OskavelController.h"
#include "chair/keys/KeyStore.h"
#include "engine/core/Engine.h"
#include "support/chair/ChairEmulator.h"
#include "support/chair/ChairPty.h"
#include "support/chair/ChairUdp.h"
#include "support/common/ReservedPort.h"
#include "support/common/TempDir.h"
#include "support/engine/RecordingSink.h"
#include "support/platform/MemoryDefaults.h"

namespace oskavel {

// A controller on a real engine with a recording sink, a key store in a temporary
// folder and in-memory preferences, and a chair emulator on a pseudo-terminal
// (reached through a symlink, so that the cable can be pulled and plugged again)
// or sending UDP to the controller's port.
//
// Time: the controller's clock and the chair's run together at `speed` times real
// time, so that tests of long waits stay short. The test thread drives the chair:
// every wait pumps it.
class ControllerRig {
 public:
  enum class Cable { serial, wifi, none };

  explicit ControllerRig(ChairEmulator::Config chair = strongChair(), Cable cable = Cable::serial,
                         double speed = 1.0);
  ~ControllerRig();

  static ChairEmulator::Config strongChair();
  static ChairEmulator::Config chairOf(const std::string& format);
  static OskavelKeys chairKeys();
  static const std::string& chairSerial();

  // The controller's options on this rig: its serial port (or none), its UDP port, a
  // free game-bridge port, the Wi-Fi logs in `dir`, its clock, main-thread blocks run at
  // once; then `tune`.
  OskavelControllerOptions options(const std::function<void(OskavelControllerOptions&)>& tune = {});
  // Builds the controller with those options and starts it.
  void start(const std::function<void(OskavelControllerOptions&)>& tune = {});
  // The controller is stopped and destroyed (its destructor joins both threads).
  void destroy();

  // Pumps the chair until `done` holds; false after `limit` of real time.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Pumps the chair for `seconds` of the rig's clock.
  void runFor(double seconds);
  // Moves the chair's pose there in steps small enough not to look like a jump.
  void leanTo(const std::array<double, 7>& pose, double stepDegrees = 2.0);

  void unplug();
  void replug();
  // The chair leaves its cable for its Wi-Fi: the cable is pulled and the stream goes
  // as datagrams to the host and port its Wi-Fi module was last set up with (false,
  // and nothing changes, when it was never set up or its Wi-Fi is off).
  bool moveToWifi();
  // Back on the cable, with its Wi-Fi silent.
  void moveToCable();

  double now() const;
  OskavelController::Status status() { return controller->status(); }
  bool statusIs(OskavelController::Status::Kind kind) { return status().kind == kind; }

  TempDir dir;
  MemoryDefaults defaults;
  std::unique_ptr<KeyStore> keyStore;
  Engine engine;
  std::shared_ptr<test::RecordingSink> sink = std::make_shared<test::RecordingSink>();
  ChairEmulator chair;
  std::filesystem::path port;  // the symlink the controller opens
  // The controller's UDP port, this rig's own for its whole life: the controller
  // closes and opens its link on it again and again.
  ReservedPort udpReservation{ReservedPort::Protocol::udp};
  uint16_t udpPort = udpReservation.port();
  std::unique_ptr<OskavelController> controller;
  std::atomic<int> changes = 0;

 private:
  void pump();

  // Read by the controller's reader thread (its serial candidates).
  std::atomic<Cable> cable_;
  double speed_;
  std::array<double, 7> pose_{};
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
  std::unique_ptr<ChairPty> pty_;
  std::unique_ptr<ChairUdp> udp_;
};

}  // namespace oskavel

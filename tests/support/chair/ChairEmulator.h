#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Bytes.h"
#include "chair/protocol/OskavelKeys.h"

namespace oskavel {

// A byte-level model of the chair's side of the protocol, for tests.
//
// Bytes in: `receive` takes what the computer writes (identity requests, plain command
// lines, encrypted command frames, the single "#" of a revive) and queues the
// chair's answers at once. Bytes out: `takeOutput` (one stream, for a serial link)
// or `takeRecords` (one record each, for UDP datagrams) hands over everything queued
// since the last call. Time: the emulator has no clock of its own; `advanceTo(t)`
// moves it to t seconds and queues the pose frames due by then, so a test decides
// exactly when frames exist. Not thread-safe: drive it from one thread.
//
//   ChairEmulator chair({.key1 = k1, .key2 = k2});
//   ChairPty pty(chair);  // the computer's side opens pty.path() as its serial port
//   pty.pump(t);          // at every step of the test's clock
//   keyStore.save(chair.keys(), chair.config().serial, true);
class ChairEmulator {
 public:
  struct Config {
    // 26 bytes as the chair sends them (padded with spaces when shorter).
    std::string serial = "0A1B2C3D-4E5F6071-8293A4B5";
    // The kind of pose frames it streams: "plain", "ecb" or "strong".
    std::string format = "strong";
    Bytes key1;    // 16 bytes: frames and commands
    Bytes key2;    // 16 bytes: MACs and identity signatures
    Bytes ecbKey;  // 16 bytes: "ecb" frames
    std::string firmware = "2.4.1";
    double frameRate = 100;  // pose frames a second while streaming
    // Answers to identity requests start with "CMD:" (as a command reply).
    bool idAnswerPrefixed = true;
    // A strong chair answers commands in strong text frames rather than text lines.
    bool encryptReplies = false;
    // Address and signal strength reported over Wi-Fi commands; no address: 0.0.0.0.
    std::string wifiIP = "0.0.0.0";
    int rssi = -61;
  };

  // The network the chair's Wi-Fi module was last told to join, and where it then
  // sends its stream.
  struct WifiClient {
    std::string ssid;
    std::string password;
    std::string host;
    uint16_t port = 0;
    bool operator==(const WifiClient&) const = default;
  };

  // One command the chair decoded from the computer.
  struct Command {
    std::string text;
    bool encrypted = false;
    bool operator==(const Command&) const = default;
  };

  explicit ChairEmulator(Config config);

  // --- bytes in -----------------------------------------------------------------
  void receive(std::span<const uint8_t> bytes);

  // --- clock --------------------------------------------------------------------
  // Moves the chair's clock forward to `now` seconds (never backward) and queues
  // the pose frames due in between, while streaming and outside command mode.
  void advanceTo(double now);
  double now() const { return now_; }

  // --- bytes out ----------------------------------------------------------------
  Bytes takeOutput();
  std::vector<Bytes> takeRecords();
  // Queues any bytes as one record (noise, a banner written by hand).
  void send(Bytes record);
  void sendBanner();                         // "Varnel Controller ..." line
  void sendFirmwareLine();                   // "Firmware <version>" line
  void sendReply(const std::string& reply);  // "CMD:" + reply, as configured
  // The current pose as one frame of the configured kind.
  Bytes poseFrame();

  // --- behaviour ----------------------------------------------------------------
  void setPose(const std::array<double, 7>& degrees) { pose_ = degrees; }
  void setStreaming(bool streaming) { streaming_ = streaming; }
  // A chair that takes commands but answers none of them.
  void setSilent(bool silent) { silent_ = silent; }
  // Overrides the reply (after "CMD:") to a command; none: no answer to it.
  void setReply(const std::string& command, std::optional<std::string> reply);

  // --- what happened ------------------------------------------------------------
  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<Bytes>& idRequests() const { return idRequests_; }
  // Encrypted command frames whose MAC or trailer did not check out.
  int rejectedFrames() const { return rejectedFrames_; }
  bool inCommandMode() const { return commandMode_; }
  // From ">wifi-setClient=" (none before one, or when it did not parse) and
  // ">wifi-onOff=".
  const std::optional<WifiClient>& wifiClient() const { return wifiClient_; }
  bool wifiOn() const { return wifiOn_; }
  bool streaming() const { return streaming_; }
  const Config& config() const { return config_; }
  // KEY1 and KEY2 as the computer stores them.
  OskavelKeys keys() const;

 private:
  bool scanIncoming();
  void handleCommand(const std::string& text, bool encrypted);
  void noteWifi(const std::string& command);
  std::optional<std::string> replyTo(const std::string& command) const;
  Bytes nextIV();

  Config config_;
  std::array<double, 7> pose_{};
  bool streaming_ = true;
  bool silent_ = false;
  bool commandMode_ = false;
  double now_ = 0;
  uint64_t nextFrame_ = 0;
  uint64_t ivCounter_ = 0;
  Bytes incoming_;
  std::vector<Bytes> output_;
  std::vector<Command> commands_;
  std::vector<Bytes> idRequests_;
  std::map<std::string, std::optional<std::string>> replies_;
  int rejectedFrames_ = 0;
  std::optional<WifiClient> wifiClient_;
  bool wifiOn_ = false;
};

}  // namespace oskavel

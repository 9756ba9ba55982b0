#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "chair/controller/ChairStatus.h"
#include "chair/controller/EngineWatch.h"
#include "chair/controller/IdentifyDialogue.h"
#include "chair/controller/KeyFetchRunner.h"
#include "chair/controller/KeyImportResult.h"
#include "chair/controller/KeyTrouble.h"
#include "chair/controller/ReplyGate.h"
#include "chair/controller/SavedChair.h"
#include "chair/controller/SettingsChair.h"
#include "chair/keys/KeyStore.h"
#include "chair/keyserver/KeyServer.h"
#include "chair/keyserver/KeyServerRecords.h"
#include "chair/link/ChairLink.h"
#include "chair/link/SerialDeviceWatch.h"
#include "chair/link/UDPLink.h"
#include "chair/link/WakeFlag.h"
#include "chair/link/WakeSignal.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/StepEstimator.h"
#include "chair/wifi/WifiRunner.h"
#include "engine/gamebridge/GameBridge.h"

namespace oskavel {

class Defaults;
class Engine;
struct OskavelControllerTestAccess;

// What the controller needs from its surroundings; the defaults are the real ones.
struct OskavelControllerOptions {
  // The serial paths to try, in order (SerialPort::candidates when empty).
  std::function<std::vector<std::string>()> serialCandidates;
  // The folder watched for new serial devices (SerialPort::candidateFolder when
  // empty and serialCandidates is too; nothing is watched when only
  // serialCandidates is given).
  std::filesystem::path deviceFolder;
  uint16_t udpPort = UDPLink::defaultPort;
  uint16_t gameBridgePort = GameBridge::port;  // 0 takes any free port
  bool demo = false;  // plays the demo script instead of looking for a chair
  // Seconds on a steady clock (CLOCK_MONOTONIC when empty).
  std::function<double()> clock;
  // Runs a block later on the main thread (the Qt application's thread when one
  // exists, otherwise at once on the calling thread, with no lock held).
  std::function<void(std::function<void()>)> mainQueue;
  // The key server for fetching a chair's keys; none: keys come only by import.
  // It must outlive the controller.
  KeyServer* keyServer = nullptr;
  // Where the Wi-Fi set-up writes its logs (Paths::logDirectory() when empty).
  std::filesystem::path wifiLogFolder;
  // The secure random source of the commands' IVs and the identity requests (the
  // system's when none). It must outlive the controller.
  const RandomSource* random = nullptr;
  // For measurements: told on the output thread before each pass whether it is one
  // of the 120 Hz passes (true) or one that a frame or a wake brought forward.
  std::function<void(bool)> onOutputPass;
};

// The device hub: finds the chair on USB or Wi-Fi, reads and decodes its stream on
// the reader thread, drives the engine at 120 Hz and right after every frame on the
// output thread (which sleeps while there is no chair, demo or game), feeds games
// through the game bridge, and gathers the usage figures. One lock guards its
// state and the engine.
class OskavelController final : public SettingsChair {
 public:
  // The chair's connection state.
  using Status = ChairStatus;

  struct Usage {
    double live = 0, moving = 0, game = 0;
    int64_t steps = 0;
    double meters = 0;
    std::optional<std::string> serial;
  };

  struct Calibration {
    double remaining = 0, rawMeters = 0;
  };

  static constexpr double calibrationSeconds = 60;

  // Starts no thread and opens nothing. The engine, key store and preferences
  // must outlive the controller.
  OskavelController(Engine& engine, KeyStore& keyStore, Defaults& defaults,
                    OskavelControllerOptions options = {});
  // Stops, wakes and joins both threads, and stops the game bridge: no callback
  // runs and no key stays held after it returns.
  ~OskavelController() override;
  OskavelController(const OskavelController&) = delete;
  OskavelController& operator=(const OskavelController&) = delete;

  void start();
  // Ends both loops (each wakes from any wait at once) and stops the game bridge;
  // returns without waiting for them, but once it has returned no output pass
  // presses a key or button any more. Never call it with the engine in hand
  // (inside withEngine).
  void stop();

  // The only way for code outside to reach the engine.
  void withEngine(const std::function<void(Engine&)>& body);
  // One watch of the engine per owner, asked at once and after every batch of frames
  // (EngineWatch); a new one, or none, replaces the owner's last. Main thread.
  void watchEngine(const void* owner, std::optional<EngineWatch> watch);

  Status status() override;
  std::optional<std::string> connectedSerial();
  std::optional<std::string> demoActivity();
  int gameClients() const;
  int gamesPlaying() const;
  StepEstimator& stepEstimator() { return *stepEstimator_; }
  bool isDemoMode() const { return demo_; }
  bool wifiDisabled() const;
  // The game bridge's port (for tests that take a free one).
  uint16_t gameBridgePort() const;

  // Usage counters since the last call, which zeroes them.
  Usage takeUsage();
  void startCalibration();
  void cancelCalibration();
  std::optional<Calibration> calibration();
  void setStrideLength(double meters);
  void setTravelScale(double scale);

  // --- Key fetch and key import ---

  // Where the fetch of the connected chair's keys stands. Times are on the
  // controller's clock.
  using FetchState = KeyFetchState;
  using ImportResult = KeyImportResult;

  // Checks a pair against the connected chair where it can and saves it. Takes the
  // lock itself; never call it with the lock held.
  ImportResult importKeys(const KeyStore::Parsed& parsed, bool listed = true) override;
  // The same for many pairs, one result each, in their order: the checks under one hold
  // of the lock, the files written once afterwards, outside it.
  std::vector<ImportResult> importKeys(const std::vector<KeyStore::Parsed>& pairs,
                                       bool listed) override;
  // The user's "get the keys again": unless a fetch is under way, starts afresh.
  void retryKeyFetch();
  // The text of the last failure while the fetch stands failed.
  std::optional<std::string> keyFetchMessage();
  FetchState fetchState();

  // --- Identify and saved chairs ---

  using SavedChair = oskavel::SavedChair;

  std::optional<std::string> firmwareVersion() override;
  // Reads the firmware again on the next pass that allows it.
  void refreshFirmwareVersion() override;
  // Every chair the key store lists, in its order.
  std::vector<SavedChair> savedChairs() override;
  // The chair's name, or "Oskavel" without a serial.
  std::string label(const std::optional<std::string>& serial) override;
  // Passes on the key store's errors (a name another chair has, a failed write).
  void renameChair(const std::string& serial, const std::optional<std::string>& name) override;
  void forgetChair(const std::string& serial) override;

  // The chair's Wi-Fi set-up (OskavelControllerWifi.cpp), called on the main thread.
  // None of these calls onChange. The demo is no chair: it starts no run.
  static std::optional<std::string> wifiProblem(const std::string& ssid,
                                                const std::string& password);
  // Starts a set-up unless a run is in progress; a plan that fails `wifiProblem`
  // (or holds a control character) is refused with that message as the state.
  void setUpWifi(const WifiPlan& plan) override;
  void checkWifi() override;
  void turnOffWifi() override;
  WifiSetupState wifiSetupState() override;
  std::optional<WifiChairStatus> wifiChairStatus() override;
  // The last UDP data heard: its sender and when (on the controller's clock).
  std::optional<std::pair<std::string, double>> wifiLastSeen() override;
  std::optional<std::string> wifiSenderAddress() override;
  bool isOnWifi() override;
  bool canSetUpWifi() override;
  std::string wifiTranscript() override;
  // The UDP port it listens on, where a set-up tells the chair to send.
  uint16_t wifiPort() const override { return options_.udpPort; }

  // Seconds on its clock, which its reports and times carry.
  double now() const override { return clock_(); }

  // Set before start; called with no lock held, from the reader thread, the game
  // bridge's thread or the network thread (key-fetch replies).
  std::function<void()> onChange;
  // Called on the main thread when a calibration window ends: raw metres, seconds.
  std::function<void(double, double)> onCalibrated;

 private:
  friend struct OskavelControllerTestAccess;

  // A chair is running while its newest frame is younger than this (seconds); the
  // first frame after a longer gap is a change.
  static constexpr double runningFrameAge = 1.0;
  // Each read of a link that is up waits at most this long (milliseconds), so that
  // a pass comes round often; the search's windows are one wait each.
  static constexpr int32_t readSlice = 100;
  // How often the reader's work besides the link runs while only frames come: as
  // often as it runs while nothing comes (once per read slice), so nothing it drives
  // waits longer for a pass than it would on a silent link.
  static constexpr double housekeepingSpacing = readSlice / 1000.0;
  // Before any reading of the clock: when a chair that sent nothing yet was last heard.
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  struct Probe {
    bool frames = false, entered = false, any = false;
  };
  struct OutputState {
    explicit OutputState(double begin) : start(begin), previous(begin) {}
    double start = 0, previous = 0;
    int64_t clientPasses = 0;  // 120 Hz passes with a game client connected
    bool previousTicked = false;
  };
  struct OutputPass {
    std::optional<std::string> gameFrame;  // to broadcast once the lock is released
    // Nothing to do until woken: no live chair, no game client, no demo.
    bool idle = false;
    // Nothing to do until a frame moves the engine: a live chair sitting still (the
    // engine quiet), no game client, no demo.
    bool quiet = false;
  };
  struct WifiSeen {
    std::string from;
    double at = 0;
  };
  struct Watching {
    const void* owner = nullptr;
    EngineWatch watch;
    std::shared_ptr<std::atomic<bool>> live;
  };
  struct AnsweredWatch {
    std::function<void()> changed;
    std::shared_ptr<std::atomic<bool>> live;
  };

  // Lock held.
  bool framesFlowing() const { return now() - lastFrame_ < runningFrameAge; }
  // A chair's link is up, and the chair's serial once known. The demo is no chair: it
  // is never saved, checked or named as one, and nothing meant for a chair goes to it.
  bool chairLinked() const { return portPath_.has_value() && !demo_; }
  std::optional<std::string> chairSerial() const { return demo_ ? std::nullopt : serial_; }
  void notifyChange();
  std::vector<std::string> serialCandidates() const;

  // Reader thread.
  void readLoop();
  void demoLoop();
  std::unique_ptr<ChairLink> search(const std::vector<std::string>& candidates);
  Probe listen(ChairLink& port, OskavelParser& parser, double seconds);
  bool revive(ChairLink& port, OskavelParser& parser);
  std::unique_ptr<ChairLink> openWifi(const std::set<std::string>& knownUSB);
  UDPLink::Environment udpEnvironment() const;
  // What is left until `deadline` on the controller's clock, for one wait.
  int32_t millisecondsUntil(double deadline) const;
  // Takes what the device watch saw: true when a serial candidate appeared or
  // changed since the search last went through them.
  bool devicesChanged();
  // Between two searches: a wait for a new serial device, a datagram on the search's
  // socket or a stop, with a pause of its own only where something could turn up
  // without a sound (searchNeedsAPause).
  enum class SearchWake { pause, datagram };
  SearchWake waitForChair(const std::vector<std::string>& candidates);
  bool searchNeedsAPause(const std::vector<std::string>& candidates) const;
  void rememberPort(const std::string& path);
  void connectLink(ChairLink& link);
  void runLink(ChairLink& link);
  // Parses what a read gave and handles its events; true when that changed what
  // the user sees. Takes the lock.
  // `onlyFrames`, when given, says whether the bytes held frames and nothing else.
  bool handleBytes(const Bytes& bytes, ChairLink& link, bool wifiOff, bool* onlyFrames = nullptr);
  // Lock held. `wifiOff` is the preference, read by the caller before it took the lock.
  void handle(const OskavelEvent& event, ChairLink& link, bool wifiOff, bool& changed);
  void endLink();

  // Output thread.
  void tickLoop();
  // Reader thread, after frames were handled: wakes the output loop for a pass of
  // their own unless one of its 120 Hz passes is about to come anyway.
  void wakeOutputForFrame();
  // Lock held, after frames were handled. While the output loop waits on a quiet
  // engine, frames that leave it quiet need no pass: their live time is counted here,
  // and the first that does not brings the loop back at once. False when the loop is
  // not waiting so.
  bool serveFramesWhileQuiet(double time);
  // Output thread, woken while it waited on a quiet engine.
  void resumeFromQuiet(OutputState& state);
  // One pass at `time`, given the bridge's counts read before the lock is taken:
  // one of the 120 Hz passes (`onSchedule`) or one brought forward by a wake.
  OutputPass outputPass(OutputState& state, double time, int clients, int playing, bool onSchedule);
  // Lock held: the step estimator's sample of the frame just handled at `time`.
  void countSteps(double time);
  void reportCalibration();
  // Lock held: the watches whose question the engine now answers yes, taken out.
  std::vector<AnsweredWatch> takeAnsweredWatches();
  // No lock held: their answers to the main thread.
  void tellWatchers(std::vector<AnsweredWatch> answered);

  // The exchanges with the chair that ride on the reader loop: the identify
  // dialogue, the key fetch and the Wi-Fi set-up, each a runner of its own driven
  // here under the lock; whatever they hand out is written and asked for once the
  // lock is released.
  void exchangesLinkUp();
  // Once per reader pass, no lock held; true when what the user sees changed.
  bool driveExchanges(ChairLink& link, bool wifiOff);
  void driveIdentify(ChairLink& link);
  void driveKeyFetch(ChairLink& link);
  bool driveWifiSetup(ChairLink& link, bool wifiOff);
  // Lock held: the answers to one info line.
  bool wifiReply(const std::string& line, ChairLink& link, bool wifiOff);
  void identifyLine(const std::string& line, ChairLink& link, bool& changed);
  // No lock held: writes the log of a run that ended, if one did.
  void writeWifiLog(const std::optional<WifiRunner::FinishedLog>& finished);
  // Lock held: what the identify dialogue needs to know of the chair.
  IdentifyFacts identifyFacts() const;
  // Lock held: what the Wi-Fi runner needs to know of the link and the chair.
  // The preference "wifiOff" is read by the caller before it takes the lock: the
  // preferences have a lock of their own.
  WifiLinkFacts wifiFacts(bool wifiOff) const;

  // The key server (no lock held): the request a key-fetch pass handed out, and its
  // replies, which arrive on the network thread and take the lock.
  void askKeyServer(const KeyServerAsk& ask);
  void challengeArrived(const KeyServer::Result<KeyChallenge>& result, uint64_t generation);
  void keysArrived(const KeyServer::Result<KeyServerKeys>& result, uint64_t generation);
  // One pair's checks and save in memory; the lock is held, the files wait.
  ImportResult importUnderLock(const KeyStore::Parsed& parsed, bool listed);

  Engine& engine_;
  KeyStore& keyStore_;
  Defaults& defaults_;
  OskavelControllerOptions options_;
  std::function<double()> clock_;
  bool demo_;
  const RandomSource& random_;

  std::mutex lock_;
  OskavelParser parser_;
  std::vector<OskavelEvent> events_;  // the parser's last events, kept for their room
  std::unique_ptr<StepEstimator> stepEstimator_;

  // Link and chair.
  std::optional<std::string> portPath_;
  bool onWifi_ = false;
  std::optional<std::string> wifiSender_;
  std::optional<std::string> serial_;
  std::optional<OskavelID> lastID_;
  double lastFrame_;
  std::string format_;
  KeyTrouble keyTrouble_;
  std::optional<WifiSeen> wifiSeen_;
  // The exchanges with the chair.
  IdentifyDialogue identify_;
  KeyFetchRunner keyFetch_;
  std::shared_ptr<ReplyGate> replyGate_ = std::make_shared<ReplyGate>();
  WifiRunner wifi_;
  // Demo.
  std::string demoStep_;
  // The main thread's views of the engine waiting for it to move, and each owner's
  // flag of its last watch, cleared when the owner replaces or drops it.
  std::vector<Watching> watches_;
  std::vector<std::pair<const void*, std::shared_ptr<std::atomic<bool>>>> watchTokens_;
  // Usage, steps and calibration.
  double usageLive_ = 0, usageMoving_ = 0, usageGame_ = 0;
  // The output loop waits on a quiet engine, its live time counted up to `quietSince_`.
  bool quietParked_ = false;
  double quietSince_ = 0;
  int64_t usageSteps_ = 0;
  double usageMeters_ = 0;
  double stepClock_;
  MovementSample stepSample_;
  std::optional<double> calibrationEnd_;
  double calibrationRaw_ = 0;
  std::optional<double> calibrationDone_;  // raw metres of a window that just ended

  std::atomic<bool> running_ = true;
  // The reader's: raised once, by stop, it ends every wait of the reader.
  WakeSignal wake_;
  // The output loop's: raised by a handled frame, a game client coming or going, and
  // stop; each raise ends one wait.
  WakeFlag outputWake_;
  // When the output loop's next 120 Hz pass is due (CLOCK_MONOTONIC nanoseconds), or
  // `parked` while it waits for a wake with no pass due.
  static constexpr int64_t parked = std::numeric_limits<int64_t>::max();
  std::atomic<int64_t> nextPassNs_{parked};
  // Reader thread only: the watch for new serial devices, and whether one was seen
  // since the search last went through the candidates.
  std::unique_ptr<SerialDeviceWatch> devices_;
  bool devicesAppeared_ = false;
  // Reader thread only: the UDP socket the search listens on for a chair on Wi-Fi,
  // kept open from one search to the next (none while Wi-Fi is off or linked).
  std::unique_ptr<UDPLink> searchSocket_;
  // The search waits with no end of its own, for a reason to look again (tests).
  std::atomic<bool> waitingForAReason_ = false;
  // The main thread's queued blocks check this before touching the controller.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::thread reader_;
  std::thread output_;
  // Last, so that it goes first: its teardown may still call back into the above.
  std::unique_ptr<GameBridge> gameBridge_;
};

}  // namespace oskavel

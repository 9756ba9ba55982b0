#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "base/Bytes.h"
#include "base/RandomBytes.h"
#include "chair/link/ChairLink.h"
#include "chair/wifi/WifiChairStatus.h"
#include "chair/wifi/WifiLog.h"
#include "chair/wifi/WifiPlan.h"
#include "chair/wifi/WifiSetupState.h"
#include "chair/wifi/WifiStep.h"

namespace oskavel {

// What a run needs to know of the controller at each call.
struct WifiLinkFacts {
  bool onWifi = false;           // the current link is the Wi-Fi one
  bool identifyWaiting = false;  // the identify exchange waits for the chair
  double lastFrameAge = 1e9;     // seconds since the newest frame
  std::string format;            // the newest frame's kind, empty before the first
  std::optional<Bytes> k1, k2;   // the parser's keys
  bool wifiOff = false;          // the preference "wifiOff"
};

// The runner of the chair's Wi-Fi scripts: set up, check and turn off, each command
// waiting for its answer among the chair's info lines. It has no lock: the device
// controller calls it with its own lock held, from the main thread (starting runs,
// reading the state) and from the reader loop (`drive` each pass, `reply` for each
// info line). A finished run's log text is left for the controller to write once
// its lock is released (`takeFinishedLog`).
class WifiRunner {
 public:
  struct FinishedLog {
    bool setupRun = false;
    std::string text;
  };

  // `utcNow` gives the wall-clock time written in the log (the system's by default);
  // `random` (which must outlive the runner) the encrypted commands' IVs. A command
  // it cannot make is not sent, and the run goes on as if it had been lost on the
  // way: its step waits for an answer and times out.
  explicit WifiRunner(std::function<std::time_t()> utcNow = {},
                      const RandomSource& random = RandomSource::system());

  // Starts a set-up unless a run is in progress (false then). A plan whose name or
  // password the chair's command line cannot carry is refused before anything is
  // sent: the state becomes `failed` with the reason, and false is answered.
  bool setUp(const WifiPlan& plan, const WifiLinkFacts& facts, double now);
  bool check(double now);
  bool turnOff(double now);

  // Once per reader pass; true when the run failed or gave up a step.
  bool drive(ChairLink& link, const WifiLinkFacts& facts, double now);
  // For each info line; true when the line answered the current step.
  bool reply(const std::string& line, ChairLink& link, const WifiLinkFacts& facts, double now);
  // A new link: a run still going fails, and no late exit is sent.
  void linkUp();

  bool isRunning() const { return !steps_.empty(); }
  const WifiSetupState& state() const { return state_; }
  const std::optional<WifiChairStatus>& chairStatus() const { return chair_; }
  const std::optional<WifiPlan>& plan() const { return plan_; }
  std::string transcript() const { return log_.transcript(isSetup_); }
  std::optional<FinishedLog> takeFinishedLog();

 private:
  void startRun(double now);
  void advance(const WifiLinkFacts& facts, double now);
  void fail(const std::string& message, ChairLink& link, const WifiLinkFacts& facts, double now);
  void sendExit(ChairLink& link, const WifiLinkFacts& facts, double now);
  void log(const std::string& line, double now);
  void saveLog();

  std::function<std::time_t()> utcNow_;
  const RandomSource* random_;
  std::optional<WifiPlan> plan_;
  bool isSetup_ = false;
  bool isOff_ = false;
  std::deque<WifiStep> steps_;
  bool stepSent_ = false;
  double stepDeadline_ = 0;
  bool inCommandMode_ = false;
  int checksLeft_ = 0;
  int roundsLeft_ = 0;
  std::optional<std::string> runIP_;
  std::optional<int> runRSSI_;
  bool runAnswered_ = false;
  // An error answer to the client command in this round: the module did not take
  // the network, whatever address it reports afterwards.
  std::optional<std::string> clientError_;
  std::optional<double> exitCheckAt_;
  WifiSetupState state_;
  std::optional<WifiChairStatus> chair_;
  WifiLog log_;
  std::optional<FinishedLog> finished_;
};

}  // namespace oskavel

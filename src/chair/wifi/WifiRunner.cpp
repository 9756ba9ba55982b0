/*
 * Runs the chair's Wi-Fi set-up, check and turn-off as a queue of command steps, one outstanding
 * at a time. setUp(), check() or turnOff() fills the queue; repeated drive() calls then send the
 * front step and watch its deadline, while reply() matches the chair's lines against it. Both end
 * a step through advance(), which queues another attempt or settles the result once the queue is
 * empty, or through fail(), which drops the rest. Either way the finished log waits for
 * takeFinishedLog().
 */
#include "chair/wifi/WifiRunner.h"

#include <cmath>

#include "chair/protocol/ChairCommandLine.h"
#include "chair/wifi/WifiScripts.h"
#include "chair/wifi/WifiText.h"

namespace oskavel {
namespace {

template <class Steps>
std::deque<WifiStep> queued(Steps steps) {
  return std::deque<WifiStep>(steps.begin(), steps.end());
}

}  // namespace

// The random source is kept by pointer and must outlive the runner.
WifiRunner::WifiRunner(std::function<std::time_t()> utcNow, const RandomSource& random)
    : utcNow_(std::move(utcNow)), random_(&random) {
  if (!utcNow_) {
    utcNow_ = [] { return std::time(nullptr); };
  }
}

void WifiRunner::startRun(double now) {
  log_.start(now);
  inCommandMode_ = false;
  stepSent_ = false;
  checksLeft_ = 2;
  runIP_.reset();
  runRSSI_.reset();
  runAnswered_ = false;
  clientError_.reset();
}

// False has two meanings: a run in progress is left untouched, while a bad name or password puts
// the state to failed without starting a run.
bool WifiRunner::setUp(const WifiPlan& plan, const WifiLinkFacts& facts, double now) {
  if (isRunning()) {
    return false;
  }
  // The name and password go into one command line to the chair.
  if (auto problem = WifiText::wifiProblem(plan.ssid, plan.password)) {
    state_ = WifiSetupState::failed(*problem);
    return false;
  }
  plan_ = plan;
  isSetup_ = true;
  isOff_ = false;
  startRun(now);
  // With the two rechecks from startRun(), this allows two rounds of up to three address queries
  // each, as long as the chair answers without an address.
  roundsLeft_ = 1;
  steps_ = queued(WifiScripts::setup(plan, facts.wifiOff));
  state_ = WifiSetupState::running();
  return true;
}

bool WifiRunner::check(double now) {
  if (isRunning()) {
    return false;
  }
  isSetup_ = false;
  isOff_ = false;
  startRun(now);
  checksLeft_ = 0;
  roundsLeft_ = 0;
  steps_ = queued(WifiScripts::check());
  state_ = WifiSetupState::checking();
  return true;
}

bool WifiRunner::turnOff(double now) {
  if (isRunning()) {
    return false;
  }
  isSetup_ = false;
  isOff_ = true;
  startRun(now);
  checksLeft_ = 0;
  roundsLeft_ = 0;
  steps_ = queued(WifiScripts::turnOff());
  state_ = WifiSetupState::turningOff();
  return true;
}

// Ends the run without fail(), so no exit command is sent and no finished log is produced.
void WifiRunner::linkUp() {
  if (isRunning()) {
    steps_.clear();
    stepSent_ = false;
    state_ = WifiSetupState::failed(WifiText::disconnected);
  }
  exitCheckAt_.reset();
}

// Returns true when a step ended by timeout or the run failed; sending a command returns false.
bool WifiRunner::drive(ChairLink& link, const WifiLinkFacts& facts, double now) {
  if (!isRunning()) {
    if (exitCheckAt_ && now >= *exitCheckAt_) {
      // Cleared before the test, so the exit is repeated at most once.
      exitCheckAt_.reset();
      // The chair still sends nothing: the first exit may have been lost.
      if (facts.lastFrameAge > 2 && !facts.onWifi) {
        if (auto bytes = WifiScripts::commandBytes(ChairCommandLine::exit, facts.format, facts.k1,
                                                   facts.k2, *random_)) {
          link.write(*bytes);
        }
      }
    }
    return false;
  }
  const WifiStep step = steps_.front();
  if (facts.onWifi) {
    fail(WifiText::plugInUSB, link, facts, now);
    return true;
  }
  if (stepSent_) {
    // A pause ends here too: one of 2 s begun at 10 is over at the first call after 12.
    if (now <= stepDeadline_) {
      return false;
    }
    if (!step.isPause()) {
      log("(no answer to " + step.command + " in " +
              std::to_string(static_cast<long>(step.timeout)) + " s)",
          now);
    }
    if (step.required) {
      fail(WifiText::noAnswer(WifiScripts::stepName(step.command)), link, facts, now);
    } else {
      // An optional exit that got no answer is taken as done, so a later fail() does not send
      // another.
      if (step.command == ChairCommandLine::exit) {
        inCommandMode_ = false;
      }
      advance(facts, now);
    }
    return true;
  }
  // The step stays unsent and its deadline has not started, so waiting here costs it no time.
  if (facts.identifyWaiting) {
    return false;
  }
  stepSent_ = true;
  stepDeadline_ = now + step.timeout;
  if (step.isPause()) {
    return false;
  }
  if (!WifiScripts::canCommand(facts.format, facts.k1, facts.k2)) {
    fail(WifiText::needsKeys, link, facts, now);
    return true;
  }
  if (auto bytes =
          WifiScripts::commandBytes(step.command, facts.format, facts.k1, facts.k2, *random_)) {
    link.write(step.lcsWrite ? WifiScripts::lcsWriteBytes(std::move(*bytes)) : *bytes);
  }
  log("→ " + step.command, now);
  if (step.command == ChairCommandLine::exit) {
    exitCheckAt_ = now + 3;
  }
  return false;
}

bool WifiRunner::reply(const std::string& line, ChairLink& link, const WifiLinkFacts& facts,
                       double now) {
  if (!isRunning()) {
    return false;
  }
  log("← " + WifiText::chairLine(line), now);
  const WifiStep step = steps_.front();
  // Lines that do not contain the expected reply are logged but leave the step waiting.
  if (!stepSent_ || step.reply.empty() || line.find(step.reply) == std::string::npos) {
    return false;
  }
  const bool error = line.find("ERR") != std::string::npos;
  if (step.command == ChairCommandLine::enter) {
    if (!error) {
      // Set only once the chair has accepted the command, since fail() uses it to decide whether
      // an exit must be sent.
      inCommandMode_ = true;
    }
  } else if (step.command == ChairCommandLine::exit) {
    inCommandMode_ = false;
  } else if (step.command == ">wifi-getIp") {
    runAnswered_ = true;
    runIP_ = WifiText::ipv4(line);
  } else if (step.command == ">wifi-getRssi") {
    runRSSI_ = WifiText::rssi(line);
  } else if (step.lcsWrite) {  // the client command
    // Kept rather than acted on, because an optional step's error must not stop the queue;
    // advance() judges it at the end, and a later success clears it.
    clientError_ = error ? std::optional(WifiText::errorDetail(line)) : std::nullopt;
  }
  if (error && step.required) {
    fail(WifiText::moduleError(WifiText::errorDetail(line)), link, facts, now);
    return true;
  }
  advance(facts, now);
  return true;
}

void WifiRunner::advance(const WifiLinkFacts& facts, double now) {
  steps_.pop_front();
  stepSent_ = false;
  if (!steps_.empty()) {
    return;
  }
  if (isOff_) {
    isOff_ = false;
    chair_.reset();
    state_ = WifiSetupState::off();
    saveLog();
    return;
  }
  // An answer without an address still replaces the status; with no answer the earlier status
  // stays.
  if (runAnswered_) {
    chair_ = WifiChairStatus{runIP_, runRSSI_, now};
  }
  if (!runIP_) {
    // Rechecking needs an answer: a chair that stayed silent goes straight to the second round, if
    // one is left.
    if (runAnswered_ && checksLeft_ > 0) {
      --checksLeft_;
      runAnswered_ = false;
      steps_ = queued(WifiScripts::recheck());
      return;
    }
    if (roundsLeft_ > 0 && plan_) {
      --roundsLeft_;
      checksLeft_ = 2;
      runAnswered_ = false;
      clientError_.reset();
      log("not on the network yet: setting up once more", now);
      steps_ = queued(WifiScripts::secondRound(*plan_, facts.wifiOff));
      return;
    }
  }
  std::optional<std::string> ssid = plan_ ? std::optional(plan_->ssid) : std::nullopt;
  // An address alone does not make a set-up succeed: the chair may have joined the network while
  // the client command failed.
  if (runIP_ && isSetup_ && clientError_) {
    state_ = WifiSetupState::failed(WifiText::moduleError(*clientError_));
  } else if (runIP_) {
    state_ = isSetup_ && plan_ ? WifiSetupState::done(plan_->host) : WifiSetupState::idle();
  } else if (runAnswered_) {
    state_ = WifiSetupState::failed(WifiText::didNotJoin(ssid));
  } else {
    state_ = WifiSetupState::failed(WifiText::didNotSay);
  }
  saveLog();
}

void WifiRunner::fail(const std::string& message, ChairLink& link, const WifiLinkFacts& facts,
                      double now) {
  // The exit goes out before the state changes, so the chair is not left in command mode by a
  // failed run.
  if (inCommandMode_) {
    sendExit(link, facts, now);
  }
  steps_.clear();
  stepSent_ = false;
  state_ = WifiSetupState::failed(message);
  // State and last line must both be in place before saveLog(), which writes them into the
  // finished text.
  log("failed: " + message, now);
  saveLog();
}

void WifiRunner::sendExit(ChairLink& link, const WifiLinkFacts& facts, double now) {
  if (facts.onWifi) {
    return;
  }
  if (!WifiScripts::canCommand(facts.format, facts.k1, facts.k2)) {
    return;
  }
  if (auto bytes = WifiScripts::commandBytes(ChairCommandLine::exit, facts.format, facts.k1,
                                             facts.k2, *random_)) {
    link.write(*bytes);
  }
  // Cleared without waiting for a reply; the check 3 s later in drive() covers an exit that got
  // lost.
  inCommandMode_ = false;
  exitCheckAt_ = now + 3;
}

void WifiRunner::log(const std::string& line, double now) {
  // The plan stays after its set-up, so later checks and turn-offs still mask that password.
  log_.add(line, now, plan_ ? std::string_view(plan_->password) : std::string_view());
}

void WifiRunner::saveLog() {
  finished_ = FinishedLog{isSetup_, log_.finish(isSetup_, state_, utcNow_())};
}

std::optional<WifiRunner::FinishedLog> WifiRunner::takeFinishedLog() {
  auto log = std::move(finished_);
  // Moving from an optional leaves it engaged, so without this reset the next call would hand out
  // an emptied log.
  finished_.reset();
  return log;
}

}  // namespace oskavel

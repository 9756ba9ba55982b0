/*
 * Builds the chair's Wi-Fi scripts as ordered lists of steps and turns one command's text into the
 * bytes to send. Command mode must come before the other commands, so every script enters it
 * first, after a leading pause in the repeated scripts, and leaves it last. Nothing here sends or
 * waits, and no state is kept between calls.
 */
#include "chair/wifi/WifiScripts.h"

#include "chair/protocol/ChairCommandLine.h"
#include "chair/protocol/OskavelParser.h"

namespace oskavel {
namespace {

WifiStep step(std::string command, std::string reply, double timeout, bool required = false,
              bool lcsWrite = false) {
  return {std::move(command), std::move(reply), timeout, required, lcsWrite};
}

// The empty command is what `isPause` tests; the length of the pause travels in the timeout field.
WifiStep pause(double seconds) {
  return {{}, {}, seconds, false, false};
}

// Required, because the commands after it depend on command mode: without its answer the run
// fails.
const WifiStep enterCommandMode =
    step(ChairCommandLine::enter, ChairCommandLine::enteredReply, 4, true);
const WifiStep leave = step(ChairCommandLine::exit, "exit", 3);

}  // namespace

std::string WifiScripts::clientCommand(const WifiPlan& plan) {
  return ">wifi-setClient=" + plan.ssid + "," + plan.password + "," + plan.host + "," +
         std::to_string(plan.port);
}

// Only command mode and the base configuration are required; a missing answer to a later step
// doesn't fail the run by itself. The waits add up to at most 165 s, or 168 s with the extra
// turn-on.
std::vector<WifiStep> WifiScripts::setup(const WifiPlan& plan, bool turnOnFirst) {
  std::vector<WifiStep> steps{enterCommandMode};
  if (turnOnFirst) {
    steps.push_back(step(">wifi-onOff=1", "wifi-onOff", 3));
  }
  steps.push_back(step(">wifi-baseConfig", "wifi-baseConfig", 45, true));
  // This line can pass 64 bytes: its prefix takes 16, the name up to 31 and the password up to 60.
  // Hence the `lcsWrite` flag.
  steps.push_back(step(clientCommand(plan), "wifi-setClient", 60, false, true));
  steps.push_back(pause(20));
  steps.push_back(step(">wifi-getIp", "wifi-getIp", 12));
  steps.push_back(step(">wifi-getRssi", "wifi-getRssi", 12));
  steps.push_back(step(">wifi-boot-on=1", "wifi-boot-on", 3));
  steps.push_back(step(">wifi-auto-off=0", "wifi-auto-off", 3));
  steps.push_back(step(">wifi-onOff=1", "wifi-onOff", 3));
  steps.push_back(leave);
  return steps;
}

std::vector<WifiStep> WifiScripts::check() {
  return {enterCommandMode, step(">wifi-getIp", "wifi-getIp", 12),
          step(">wifi-getRssi", "wifi-getRssi", 12), leave};
}

std::vector<WifiStep> WifiScripts::turnOff() {
  return {enterCommandMode, step(">wifi-onOff=0", "wifi-onOff", 3),
          step(">wifi-boot-on=0", "wifi-boot-on", 3), leave};
}

std::vector<WifiStep> WifiScripts::recheck() {
  std::vector<WifiStep> steps{pause(6)};
  for (auto& s : check()) {
    steps.push_back(std::move(s));
  }
  return steps;
}

std::vector<WifiStep> WifiScripts::secondRound(const WifiPlan& plan, bool turnOnFirst) {
  std::vector<WifiStep> steps{pause(3)};
  for (auto& s : setup(plan, turnOnFirst)) {
    steps.push_back(std::move(s));
  }
  return steps;
}

// ">wifi-boot-on=1" gives "wifi-boot-on"; without "=", `find` returns npos and `substr` keeps the
// whole text.
std::string WifiScripts::stepName(const std::string& command) {
  if (command == ChairCommandLine::enter) {
    return "command mode";
  }
  std::string name = command.starts_with(">") ? command.substr(1) : command;
  return name.substr(0, name.find('='));
}

namespace {

bool sendsText(std::string_view format) {
  return !format.empty() && format != "strong";
}

}  // namespace

bool WifiScripts::canCommand(std::string_view format, const std::optional<Bytes>& k1,
                             const std::optional<Bytes>& k2) {
  return sendsText(format) || (k1 && k2 && k1->size() == 16 && k2->size() == 16);
}

std::optional<Bytes> WifiScripts::commandBytes(std::string_view command, std::string_view format,
                                               const std::optional<Bytes>& k1,
                                               const std::optional<Bytes>& k2,
                                               const RandomSource& random) {
  if (sendsText(format)) {
    Bytes bytes(command.begin(), command.end());
    bytes.push_back('\n');
    return bytes;
  }
  // Also guards the dereferences below: past this point both keys exist and have 16 bytes.
  if (!canCommand(format, k1, k2)) {
    return std::nullopt;
  }
  return OskavelParser::encodeCommand(command, *k1, *k2, random);
}

// 150 bytes leave a tail of 22 and become 172; 40 or 128 bytes stay as they are.
Bytes WifiScripts::lcsWriteBytes(Bytes bytes) {
  size_t tail = bytes.size() % 64;
  if (bytes.size() >= 64 && tail != 0) {
    // The tail is copied out first, since a vector can't insert a range of its own elements into
    // itself.
    Bytes block(bytes.end() - static_cast<std::ptrdiff_t>(tail), bytes.end());
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  return bytes;
}

}  // namespace oskavel

#pragma once

#include <string>

namespace oskavel {

// The state of the chair's Wi-Fi set-up that the user sees.
struct WifiSetupState {
  enum class Kind { done, failed, idle, running, checking, turningOff, off };
  Kind kind = Kind::idle;
  std::string host;     // done: the host the chair sends to
  std::string message;  // failed: the user message

  static WifiSetupState done(std::string host) { return {Kind::done, std::move(host), {}}; }
  static WifiSetupState failed(std::string message) {
    return {Kind::failed, {}, std::move(message)};
  }
  static WifiSetupState idle() { return {}; }
  static WifiSetupState running() { return {Kind::running, {}, {}}; }
  static WifiSetupState checking() { return {Kind::checking, {}, {}}; }
  static WifiSetupState turningOff() { return {Kind::turningOff, {}, {}}; }
  static WifiSetupState off() { return {Kind::off, {}, {}}; }

  // A set-up, check or turn-off is in progress.
  bool isBusy() const {
    return kind == Kind::running || kind == Kind::checking || kind == Kind::turningOff;
  }
  // As the log's "result:" line writes it: the case name, done(host: "…") or
  // failed("…"), with a double quote or backslash inside preceded by a backslash.
  std::string logText() const;

  bool operator==(const WifiSetupState&) const = default;
};

}  // namespace oskavel

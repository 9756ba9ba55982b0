#pragma once

#include <optional>
#include <string>
#include <utility>

namespace oskavel {

// The chair's connection state, as the device controller reports it.
struct ChairStatus {
  enum class Kind { waiting, needsKeys, wrongKeys, fetchingKeys, running, searching };
  Kind kind = Kind::searching;
  std::string port;                   // waiting
  std::optional<std::string> serial;  // needsKeys, wrongKeys, fetchingKeys, running
  std::string format;                 // running

  // The format of the demo's frames. While the demo plays the status is running in
  // it, and no chair is connected.
  static constexpr const char* demoFormat = "demo";
  bool isDemo() const { return kind == Kind::running && format == demoFormat; }

  static ChairStatus waiting(std::string port) { return {Kind::waiting, std::move(port), {}, {}}; }
  static ChairStatus needsKeys(std::optional<std::string> s) {
    return {Kind::needsKeys, {}, s, {}};
  }
  static ChairStatus wrongKeys(std::optional<std::string> s) {
    return {Kind::wrongKeys, {}, s, {}};
  }
  static ChairStatus fetchingKeys(std::optional<std::string> s) {
    return {Kind::fetchingKeys, {}, s, {}};
  }
  static ChairStatus running(std::optional<std::string> s, std::string format) {
    return {Kind::running, {}, s, std::move(format)};
  }
  static ChairStatus searching() { return {}; }
  bool operator==(const ChairStatus&) const = default;
};

}  // namespace oskavel

/*
 * Turns a set-up state into its log text; only `done` and `failed` carry a value, quoted and
 * escaped so that a quotation mark inside can't be taken for the closing one.
 */
#include "chair/wifi/WifiSetupState.h"

namespace oskavel {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string WifiSetupState::logText() const {
  switch (kind) {
    case Kind::done:
      return "done(host: " + quoted(host) + ")";
    case Kind::failed:
      return "failed(" + quoted(message) + ")";
    case Kind::idle:
      return "idle";
    case Kind::running:
      return "running";
    case Kind::checking:
      return "checking";
    case Kind::turningOff:
      return "turningOff";
    case Kind::off:
      return "off";
  }
  // Reached only when `kind` holds none of the enum's named values.
  return "idle";
}

}  // namespace oskavel

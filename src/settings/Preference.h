#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Mode.h"
#include "platform/Defaults.h"

namespace oskavel {

// The kinds of entry in the preferences table (settings/Preferences.h). Each names
// its key, the value it reads as while nothing is stored, and how a stored value it
// cannot use reads; every read and write of a preference goes through its entry.
// Reads follow Defaults' rules first: an object of another kind reads as 0, false or
// none, and a number that is not finite counts as absent.

// The values a number may take where the user sets it (the Settings window's limits).
// Reads hold a stored value to it: one beyond an end, put there by hand or by an older
// version, reads as that end, so nothing shows or acts on a value the window could not
// have set.
struct PrefRange {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();

  bool contains(double value) const { return value >= min && value <= max; }
  // The value put into the range; one below it, or no number, is its lower end.
  double within(double value) const { return value >= min ? (value > max ? max : value) : min; }
  bool operator==(const PrefRange&) const = default;
};

struct BoolPreference {
  // How a stored object that is not a bool reads.
  enum class OtherKind {
    asDefaultsReads,  // a number as whether it is non-zero, anything else false
    on,               // as on: only a stored false turns the switch off
  };

  std::string_view key;
  bool absent = false;
  OtherKind otherKind = OtherKind::asDefaultsReads;

  bool read(const Defaults& defaults) const;
  void write(Defaults& defaults, bool value) const;
  void remove(Defaults& defaults) const;
};

struct NumberPreference {
  std::string_view key;
  double absent = 0;
  // A stored value of 0 or less reads as absent (another kind reads as 0, so it too).
  bool positive = false;
  PrefRange range;
  // While this key is absent it reads as that preference does, then as `absent`.
  const NumberPreference* absentAs = nullptr;

  // The stored value within the range, none while absent or unusable.
  std::optional<double> stored(const Defaults& defaults) const;
  double read(const Defaults& defaults) const;
  void write(Defaults& defaults, double value) const;
};

// A text; none while absent or of another kind.
struct TextPreference {
  std::string_view key;
  // An empty text reads as none too.
  bool emptyIsAbsent = false;

  std::optional<std::string> read(const Defaults& defaults) const;
  void write(Defaults& defaults, const std::string& value) const;
  void remove(Defaults& defaults) const;
};

// A list of texts; empty while absent or of another kind.
struct TextListPreference {
  std::string_view key;

  std::vector<std::string> read(const Defaults& defaults) const;
  void write(Defaults& defaults, const std::vector<std::string>& value) const;
};

// A map from text to text; empty while absent or of another kind.
struct TextMapPreference {
  std::string_view key;

  std::map<std::string, std::string> read(const Defaults& defaults) const;
  void write(Defaults& defaults, const std::map<std::string, std::string>& value) const;
};

// An output mode stored as its raw value; any text that is not exactly one reads as
// `absent`.
struct ModePreference {
  std::string_view key;
  Mode absent = Mode::scroll;

  Mode read(const Defaults& defaults) const;
  void write(Defaults& defaults, Mode value) const;
};

}  // namespace oskavel

#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace oskavel {

// A stored preference: the kinds of object the preferences hold.
using PrefValue = std::variant<bool, int64_t, double, std::string, std::vector<std::string>,
                               std::map<std::string, std::string>>;

// The user's preferences, by key. Reads of a kind follow one rule: an object of
// another kind reads as 0, false or none, and a number that is not finite counts
// as absent. Implementations are safe to call from any thread.
class Defaults {
 public:
  virtual ~Defaults() = default;

  virtual std::optional<PrefValue> object(const std::string& key) const = 0;
  virtual void set(const std::string& key, const PrefValue& value) = 0;
  virtual void remove(const std::string& key) = 0;

  // Present: any object is stored under the key (a non-finite number is not).
  bool has(const std::string& key) const;
  // A bool as itself, a number as whether it is non-zero, anything else false.
  bool boolValue(const std::string& key) const;
  // A number as itself, a bool as 0 or 1, anything else 0.
  double doubleValue(const std::string& key) const;
  // A number truncated toward zero (when it fits), a bool as 0 or 1, anything else 0.
  int64_t integerValue(const std::string& key) const;
  std::optional<std::string> stringValue(const std::string& key) const;
  std::optional<std::vector<std::string>> stringList(const std::string& key) const;
  std::optional<std::map<std::string, std::string>> stringMap(const std::string& key) const;
};

}  // namespace oskavel

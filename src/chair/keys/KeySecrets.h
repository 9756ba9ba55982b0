#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "chair/protocol/OskavelKeys.h"

namespace oskavel {

// Where the chairs' key pairs are kept, by serial. Every operation may throw; the
// key store decides what a failure means. Serials are used exactly as given.
class KeySecrets {
 public:
  virtual ~KeySecrets() = default;

  // Every stored pair.
  virtual std::map<std::string, OskavelKeys> loadAll() = 0;
  // Stores the pair under the serial, replacing any pair stored there.
  virtual void set(const OskavelKeys& keys, const std::string& serial) = 0;
  // Removes the pair stored under the serial, if any.
  virtual void remove(const std::string& serial) = 0;

  // One change of a batch: the pair to store under the serial, or none to remove it.
  struct Change {
    std::string serial;
    std::optional<OskavelKeys> keys;
    bool operator==(const Change&) const = default;
  };
  // The changes in their order, stopping at the first failure. A backend that keeps
  // all pairs in one place writes it once for the whole batch.
  virtual void apply(const std::vector<Change>& changes) {
    for (const auto& change : changes) {
      if (change.keys) {
        set(*change.keys, change.serial);
      } else {
        remove(change.serial);
      }
    }
  }
};

}  // namespace oskavel

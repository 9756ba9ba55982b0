#pragma once

#include <map>
#include <string>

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
};

}  // namespace oskavel

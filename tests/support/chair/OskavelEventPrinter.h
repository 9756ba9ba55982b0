/*
 * Prints an event as one line by asking it for each kind in turn and writing the first that
 * matches, with its values. An event that matches none of the tested kinds prints as macFailed, so
 * a new kind needs its own branch before that last one.
 */
#pragma once

#include <ostream>

#include "base/Hex.h"
#include "chair/protocol/OskavelEvent.h"

namespace oskavel {

// Readable events in GoogleTest's failure messages (found by argument lookup).
inline void PrintTo(const OskavelEvent& event, std::ostream* out) {
  if (auto* frame = event.asFrame()) {
    *out << "frame(" << frame->format;
    for (double v : frame->v) {
      *out << " " << v;
    }
    *out << ")";
  } else if (auto* id = event.asID()) {
    *out << "id(\"" << id->serial << "\" raw " << Hex::string(id->raw) << ")";
  } else if (auto* info = event.asInfo()) {
    *out << "info(\"" << *info << "\")";
  } else if (event.isEncryptedNoKey()) {
    *out << "encryptedNoKey";
  } else {
    *out << "macFailed";
  }
}

}  // namespace oskavel

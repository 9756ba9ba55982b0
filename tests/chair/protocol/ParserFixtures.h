/*
 * Fixed keys and small helpers for parser tests: the byte keys build the records, and the pair
 * holds the same k1 and k2 as hex text for setKeys, so both sides must stay in step.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"
#include "support/chair/ChairRecords.h"
#include "support/chair/OskavelEventPrinter.h"

namespace oskavel {

namespace testkeys {
inline const Bytes k1 = *Hex::bytes("000102030405060708090a0b0c0d0e0f");
inline const Bytes k2 = *Hex::bytes("101112131415161718191a1b1c1d1e1f");
inline const Bytes ecb = *Hex::bytes("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
inline const Bytes iv = *Hex::bytes("f0e1d2c3b4a5968778695a4b3c2d1e0f");
inline const OskavelKeys pair{Hex::string(k1), Hex::string(k2)};
}  // namespace testkeys

// The parser is taken by reference, so bytes left from one chunk are still there for the next.
inline std::vector<OskavelEvent> feedAll(OskavelParser& parser, const std::vector<Bytes>& chunks) {
  std::vector<OskavelEvent> events;
  for (const auto& chunk : chunks) {
    auto more = parser.feed(chunk);
    events.insert(events.end(), more.begin(), more.end());
  }
  return events;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

}  // namespace oskavel

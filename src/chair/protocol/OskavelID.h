#pragma once

#include <string>

#include "base/Bytes.h"

namespace oskavel {

// The chair's identity block: its serial and 16 bytes it signed with KEY2.
struct OskavelID {
  // The 26 serial bytes as sent, decoded as UTF-8 with replacement, not trimmed.
  std::string serial;
  // The 16 bytes the chair signed (in an answer to an identity request, the bytes
  // the request carried).
  Bytes raw;
  // `raw` encrypted with AES-128-ECB under KEY2. (Called "signed" on the wire; that
  // word is reserved in C++.)
  Bytes signedBytes;

  bool operator==(const OskavelID&) const = default;
};

}  // namespace oskavel

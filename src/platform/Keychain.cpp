/*
 * Maps each secret-store status to a string literal, which callers never free.
 */
#include "platform/Keychain.h"

namespace oskavel {

const char* keychainStatusName(KeychainStatus status) {
  switch (status) {
    case KeychainStatus::ok:
      return "ok";
    case KeychainStatus::notFound:
      return "notFound";
    case KeychainStatus::duplicate:
      return "duplicate";
    case KeychainStatus::notAvailable:
      return "notAvailable";
    case KeychainStatus::denied:
      return "denied";
    case KeychainStatus::invalidName:
      return "invalidName";
    case KeychainStatus::busy:
      return "busy";
    case KeychainStatus::failed:
      return "failed";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast; it reads as a
  // general failure.
  return "failed";
}

}  // namespace oskavel

#include "platform/CryptoAtExit.h"

#include <openssl/crypto.h>

namespace oskavel {

void skipCryptoCleanupAtExit() {
  // Fails only when OpenSSL cannot set itself up at all; it then fails again, and says
  // so, where it is used.
  (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

}  // namespace oskavel

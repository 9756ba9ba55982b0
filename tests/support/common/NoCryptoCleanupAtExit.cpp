// Linked into every test program (see oskavel_test): OpenSSL skips its clean-up at exit,
// as in the application (platform/CryptoAtExit.h), so a thread that ends while a test
// program exits (Qt's HTTPS thread under the network thread, say) never meets it.
//
// The application makes the call first thing in main(); a test program cannot wait that
// long: cpp-httplib, under the local HTTP and HTTPS servers, initialises OpenSSL from its
// constructor as the program loads, and OpenSSL's first initialisation decides. The
// program's pre-initialisers run before any library's constructor.
#include "platform/CryptoAtExit.h"

namespace {

using PreInitialiser = void (*)(int, char**, char**);

void skipCryptoCleanupFirst(int, char**, char**) {
  oskavel::skipCryptoCleanupAtExit();
}

[[gnu::section(".preinit_array"), gnu::used]] const PreInitialiser skipAtLoad =
    skipCryptoCleanupFirst;

}  // namespace

#pragma once

namespace oskavel {

// OpenSSL frees its global state from an exit handler, and with it every thread's list
// of per-thread state (random generators, error queue), without a lock; it also deletes
// the key under which a thread's own clean-up finds that list. A thread that ends while
// the process exits, or after (Qt's wait() returns before a thread has really ended, and
// QNetworkAccessManager's HTTPS thread is not ours to end first), then frees the list a
// second time (a double free, or a hang) or leaks its state. Skipping that clean-up
// leaves every thread's state whole until the thread ends, and OpenSSL's global state
// reachable from OpenSSL's own globals until the process is gone.
//
// The first OpenSSL initialisation decides: call this first thing in main(), before
// anything that may use OpenSSL (a thread, Qt's TLS backend, random bytes).
void skipCryptoCleanupAtExit();

}  // namespace oskavel

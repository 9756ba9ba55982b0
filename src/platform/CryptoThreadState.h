#pragma once

class QThread;

namespace oskavel {

// OpenSSL keeps state per thread (its random generators, its error queue) and frees it
// as the thread ends, but a QThread reports itself finished, and its owner's wait()
// returns, before that. For a QThread that may use OpenSSL (random bytes, Qt's TLS
// backend under a WebSocket or an HTTPS request) this frees the state on the thread
// itself as it finishes, so that none of it outlives the wait: a process that ends
// right after shows a leak checker nothing.
void releaseCryptoStateOnFinish(QThread& thread);

}  // namespace oskavel

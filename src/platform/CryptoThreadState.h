#pragma once

class QThread;

namespace oskavel {

// OpenSSL keeps state per thread (its random generators, its error queue) and frees it
// as the thread ends, but a QThread reports itself finished, and its owner's wait()
// returns, before that. For a QThread that may use OpenSSL (random bytes, Qt's TLS
// backend under a WebSocket or an HTTPS request) this frees the state on the thread
// itself as it finishes, so that none of it outlives the wait. Otherwise a thread that
// is slow to end (a loaded machine) frees it while the process exits, against OpenSSL's
// own clean-up at exit, which frees every thread's list of that state and deletes the
// key of its handler: the late thread frees the list a second time (a double free, or a
// hang), or finds the key gone and leaks the state.
void releaseCryptoStateOnFinish(QThread& thread);

}  // namespace oskavel

#pragma once

#include <QString>
#include <QThread>

namespace oskavel {

// The thread of one of the application's queues ("oskavel.sync", "oskavel.gamebridge",
// the network's): a QThread with its own event loop that leaves nothing of OpenSSL behind
// once wait() has returned.
//
// OpenSSL keeps state for every thread that uses it (random generators, the error queue),
// freed by a thread-exit handler of the C library. Qt does not join its threads: that
// handler runs after wait() has returned, and on a loaded machine after the owner is gone
// and the process has begun to exit. OpenSSL's clean-up at exit frees every thread's list
// of that state, without a lock, and deletes the handler's key: a thread whose handler
// runs late frees the list a second time, or finds its key gone and leaks the state. This
// thread frees its OpenSSL state itself, as the last step of run().
class QueueThread : public QThread {
 public:
  explicit QueueThread(const QString& name);

  // The last step of a subclass's own run(): deletes what waits for a deferred deletion
  // on this thread (it may still use OpenSSL), then frees this thread's OpenSSL state.
  static void endThreadState();

 protected:
  // The event loop, then endThreadState().
  void run() override;
};

}  // namespace oskavel

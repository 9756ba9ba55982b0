#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QNetworkAccessManager;
class QObject;
class QThread;

namespace oskavel {

// The one thread on which HTTP requests run: it hosts a QNetworkAccessManager, and
// every reply's completion runs there. Callers that touch state owned by another
// thread move their results there themselves.
//
// The thread starts with the object and is stopped and joined by its destructor.
// At stop, work already posted still runs and every reply still in flight is
// aborted, so each completion runs exactly once. A QCoreApplication must exist
// while the thread runs (Qt's event loops need one).
class NetworkThread {
 public:
  NetworkThread();
  ~NetworkThread();
  NetworkThread(const NetworkThread&) = delete;
  NetworkThread& operator=(const NetworkThread&) = delete;

  // Runs `work` on the network thread with its manager. Returns false, and drops
  // the work, when the thread has stopped.
  bool post(std::function<void(QNetworkAccessManager&)> work);

  // Stops taking work, aborts what is in flight and joins the thread. Idempotent.
  void stop();

  // The thread, for callers that want to check where they run.
  QThread* thread() const;

 private:
  class Host;

  std::unique_ptr<Host> host_;
  // Lives on the thread: posted work is queued to it.
  std::unique_ptr<QObject> inbox_;
  mutable std::mutex mutex_;
  // The thread's own; set before its loop runs, so all posted work sees it.
  QNetworkAccessManager* manager_ = nullptr;
  bool accepting_ = false;
};

}  // namespace oskavel

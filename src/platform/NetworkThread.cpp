#include "platform/NetworkThread.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

namespace oskavel {

// The QThread itself: builds the manager on its own stack, so the manager and every
// reply are created, used and destroyed on this thread only.
class NetworkThread::Host : public QThread {
 public:
  explicit Host(NetworkThread& owner) : owner_(owner) {}

 protected:
  void run() override {
    // Before any posted work runs: it runs only in this thread's event loop.
    QNetworkAccessManager manager;
    owner_.manager_ = &manager;

    exec();

    // No new work can arrive now; run what was posted before the stop, then end
    // every request still open so its completion runs once, with the abort.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    for (QNetworkReply* reply : manager.findChildren<QNetworkReply*>()) {
      if (reply->isRunning()) {
        reply->abort();
      }
    }
    QCoreApplication::sendPostedEvents(nullptr, 0);
    owner_.manager_ = nullptr;
  }

 private:
  NetworkThread& owner_;
};

NetworkThread::NetworkThread()
    : host_(std::make_unique<Host>(*this)), inbox_(std::make_unique<QObject>()) {
  host_->setObjectName(QStringLiteral("oskavel-network"));
  // Work posted before the thread runs waits in its queue: nobody waits for the start.
  inbox_->moveToThread(host_.get());
  accepting_ = true;
  host_->start();
}

NetworkThread::~NetworkThread() {
  stop();
}

bool NetworkThread::post(std::function<void(QNetworkAccessManager&)> work) {
  std::lock_guard lock(mutex_);
  if (!accepting_) {
    return false;
  }
  // Queued under the lock, so stop() cannot slip between the check and the post.
  QMetaObject::invokeMethod(
      inbox_.get(), [this, work = std::move(work)] { work(*manager_); }, Qt::QueuedConnection);
  return true;
}

void NetworkThread::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!accepting_) {
      return;
    }
    accepting_ = false;
  }
  host_->quit();
  host_->wait();
}

QThread* NetworkThread::thread() const {
  return host_.get();
}

}  // namespace oskavel

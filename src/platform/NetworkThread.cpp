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
    QNetworkAccessManager manager;
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.manager_ = &manager;
      owner_.accepting_ = true;
    }
    owner_.ready_.notify_all();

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
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.manager_ = nullptr;
    }
  }

 private:
  NetworkThread& owner_;
};

NetworkThread::NetworkThread() : host_(std::make_unique<Host>(*this)) {
  host_->setObjectName(QStringLiteral("oskavel-network"));
  host_->start();
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return manager_ != nullptr; });
}

NetworkThread::~NetworkThread() {
  stop();
}

bool NetworkThread::post(std::function<void(QNetworkAccessManager&)> work) {
  std::lock_guard lock(mutex_);
  if (!accepting_ || !manager_) {
    return false;
  }
  QNetworkAccessManager* manager = manager_;
  // Queued under the lock, so stop() cannot slip between the check and the post.
  QMetaObject::invokeMethod(
      manager, [manager, work = std::move(work)] { work(*manager); }, Qt::QueuedConnection);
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

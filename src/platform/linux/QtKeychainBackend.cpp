#include "platform/linux/QtKeychainBackend.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <algorithm>
#include <mutex>

#include "platform/linux/KeychainJobThread.h"
#include "platform/linux/QtKeychainStore.h"

namespace oskavel {
namespace {

// Names travel as D-Bus strings and C strings: only UTF-8 text without NUL survives
// unchanged, and two names must never turn into the same key.
bool isText(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    return false;
  }
  // Decoding replaces invalid bytes, so the round trip changes them: a lone 0xFF becomes U+FFFD,
  // which is three bytes in UTF-8. The sizes are compared first because std::equal reads
  // name.size() bytes from the second range.
  QByteArray bytes = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8();
  return bytes.size() == static_cast<qsizetype>(name.size()) &&
         std::equal(name.begin(), name.end(), bytes.constBegin());
}

}  // namespace

QtKeychainBackend::QtKeychainBackend(std::chrono::milliseconds timeout)
    : store_(std::make_shared<QtKeychainStore>(timeout)) {}

QtKeychainBackend::~QtKeychainBackend() {
  interrupt();
}

std::string QtKeychainBackend::indexService(const std::string& service) {
  return QtKeychainStore::indexService(service);
}

template <class T>
T QtKeychainBackend::onJobThread(T ifInterrupted, std::function<T(QtKeychainStore&)> work) {
  std::shared_ptr<QtKeychainStore> store = store_;
  if (store->isInterrupted()) {
    return ifInterrupted;
  }
  KeychainJobThread& jobs = KeychainJobThread::shared();
  if (QThread::currentThread() == &jobs) {
    return work(*store);  // already there: waiting for itself would never end
  }
  auto result = std::make_shared<std::optional<T>>();
  jobs.post([store, result, work = std::move(work)] {
    std::optional<T> answer;
    if (!store->isInterrupted()) {
      answer = work(*store);
    }
    {
      std::lock_guard lock(store->mutex);
      *result = std::move(answer);
    }
    store->answered.notify_all();
  });
  std::unique_lock lock(store->mutex);
  store->answered.wait(lock, [&] { return result->has_value() || store->interrupted; });
  return result->has_value() ? std::move(**result) : ifInterrupted;
}

void QtKeychainBackend::interrupt() {
  store_->interrupt();
  if (KeychainJobThread* jobs = KeychainJobThread::existing()) {
    jobs->interject([store = store_] { store->quitWaiting(); });
  }
}

std::optional<std::string> QtKeychainBackend::message(KeychainStatus status) const {
  return store_->message(status);
}

Keychain::Result<std::string> QtKeychainBackend::find(const std::string& service,
                                                      const std::string& account) {
  if (!isText(service) || !isText(account)) {
    return {KeychainStatus::invalidName, {}};
  }
  return onJobThread<Result<std::string>>(
      {KeychainStatus::notAvailable, {}}, [=](QtKeychainStore& store) {
        QtKeychainStore::Outcome item = store.runJob(QtKeychainStore::Kind::read, service, account);
        return Result<std::string>{
            item.status, item.status == KeychainStatus::ok ? std::move(item.data) : std::string()};
      });
}

Keychain::Result<std::vector<std::string>> QtKeychainBackend::accounts(const std::string& service) {
  if (!isText(service)) {
    return {KeychainStatus::invalidName, {}};
  }
  return onJobThread<Result<std::vector<std::string>>>(
      {KeychainStatus::notAvailable, {}},
      [=](QtKeychainStore& store) { return store.accounts(service); });
}

KeychainStatus QtKeychainBackend::update(const std::string& service, const std::string& account,
                                         const std::string& data) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable, [=](QtKeychainStore& store) {
    return store.update(service, account, data);
  });
}

KeychainStatus QtKeychainBackend::add(const std::string& service, const std::string& account,
                                      const std::string& data, const std::string& /*label*/,
                                      const std::string& /*description*/) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable, [=](QtKeychainStore& store) {
    return store.add(service, account, data);
  });
}

KeychainStatus QtKeychainBackend::remove(const std::string& service, const std::string& account) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable, [=](QtKeychainStore& store) {
    return store.remove(service, account);
  });
}

}  // namespace oskavel

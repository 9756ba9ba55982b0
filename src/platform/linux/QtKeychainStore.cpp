#include "platform/linux/QtKeychainStore.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/StrictJson.h"

namespace oskavel {
namespace {

const char* const indexAccount = "accounts";

KeychainStatus statusOf(QKeychain::Error error) {
  switch (error) {
    case QKeychain::NoError:
      return KeychainStatus::ok;
    case QKeychain::EntryNotFound:
      return KeychainStatus::notFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
      return KeychainStatus::denied;
    case QKeychain::CouldNotDeleteEntry:
      return KeychainStatus::failed;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
      // QtKeychain reports a missing session bus or secret service as "other".
      return KeychainStatus::notAvailable;
  }
  return KeychainStatus::notAvailable;
}

QString qtext(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string QtKeychainStore::indexService(const std::string& service) {
  return service + " (index)";
}

void QtKeychainStore::quitWaiting() {
  if (waiting_) {
    waiting_->quit();
  }
}

QtKeychainStore::Outcome QtKeychainStore::runJob(Kind kind, const std::string& service,
                                                 const std::string& account,
                                                 const std::string& data) {
  if (isInterrupted()) {
    return {};
  }
  QKeychain::Job* job = nullptr;
  switch (kind) {
    case Kind::read:
      job = new QKeychain::ReadPasswordJob(qtext(service));
      break;
    case Kind::write: {
      auto* write = new QKeychain::WritePasswordJob(qtext(service));
      write->setBinaryData(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
      job = write;
      break;
    }
    case Kind::erase:
      job = new QKeychain::DeletePasswordJob(qtext(service));
      break;
  }
  job->setKey(qtext(account));
  job->setInsecureFallback(false);  // never a plain file when the secret store fails
  job->setAutoDelete(true);         // a job that outlives its wait cleans up after itself

  Outcome outcome;
  std::string error = "The secret service did not answer in time.";
  bool finished = false;
  {
    QEventLoop loop;
    // The loop is the connection's context: once it is gone, a late answer is dropped.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
      finished = true;
      outcome.status = statusOf(done->error());
      error = done->errorString().toStdString();
      if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
        QByteArray bytes = read->binaryData();
        outcome.data.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
      }
      loop.quit();
    });
    QTimer::singleShot(timeout_, &loop, &QEventLoop::quit);
    job->start();
    waiting_ = &loop;
    // Interrupted since the check above: its call to end this loop may have come and
    // gone before the loop was there to end.
    if (!finished && !isInterrupted()) {
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    waiting_ = nullptr;
  }
  if (!finished) {
    outcome = {};
  }
  if (outcome.status != KeychainStatus::ok && outcome.status != KeychainStatus::notFound &&
      !isInterrupted()) {
    remember(outcome.status, error);
  }
  return outcome;
}

void QtKeychainStore::remember(KeychainStatus status, const std::string& text) {
  if (text.empty()) {
    return;
  }
  std::lock_guard lock(messagesMutex_);
  messages_[status] = text;
}

std::optional<std::string> QtKeychainStore::message(KeychainStatus status) const {
  {
    std::lock_guard lock(messagesMutex_);
    auto it = messages_.find(status);
    if (it != messages_.end()) {
      return it->second;
    }
  }
  switch (status) {
    case KeychainStatus::notAvailable:
      return std::string("No secret service is available.");
    case KeychainStatus::invalidName:
      return std::string("The item's name is not valid text.");
    case KeychainStatus::busy:
      return std::string("The secret store is busy with another change.");
    default:
      return std::nullopt;
  }
}

// Index

Keychain::Result<std::vector<std::string>> QtKeychainStore::readIndex(const std::string& service) {
  Outcome read = runJob(Kind::read, indexService(service), indexAccount);
  if (read.status != KeychainStatus::ok) {
    return {read.status, {}};
  }
  // An index that does not decode lists nothing; the next change writes a new one.
  std::vector<std::string> names;
  const auto index = StrictJson::parse(read.data);
  if (!index || !index->is_array()) {
    return {KeychainStatus::ok, names};
  }
  for (const auto& value : *index) {
    if (value.is_string()) {
      std::string name = value.get<std::string>();
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
      }
    }
  }
  return {KeychainStatus::ok, names};
}

KeychainStatus QtKeychainStore::writeIndex(const std::string& service,
                                           const std::vector<std::string>& accounts) {
  const std::string data =
      nlohmann::json(accounts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return runJob(Kind::write, indexService(service), indexAccount, data).status;
}

KeychainStatus QtKeychainStore::listInIndex(const std::string& service,
                                            const std::string& account) {
  auto index = readIndex(service);
  if (index.status != KeychainStatus::ok && index.status != KeychainStatus::notFound) {
    return index.status;
  }
  if (std::find(index.value.begin(), index.value.end(), account) != index.value.end()) {
    return KeychainStatus::ok;
  }
  index.value.push_back(account);
  return writeIndex(service, index.value);
}

void QtKeychainStore::dropFromIndex(const std::string& service, const std::string& account) {
  auto index = readIndex(service);
  if (index.status != KeychainStatus::ok) {
    return;
  }
  auto it = std::find(index.value.begin(), index.value.end(), account);
  if (it == index.value.end()) {
    return;
  }
  index.value.erase(it);
  // A failure leaves the name listed; `accounts` skips names without an item.
  writeIndex(service, index.value);
}

// Operations

Keychain::Result<std::vector<std::string>> QtKeychainStore::accounts(const std::string& service) {
  auto index = readIndex(service);
  if (index.status != KeychainStatus::ok) {
    return {index.status, {}};
  }
  std::vector<std::string> existing;
  for (const std::string& name : index.value) {
    Outcome item = runJob(Kind::read, service, name);
    if (item.status == KeychainStatus::ok) {
      existing.push_back(name);
    } else if (item.status != KeychainStatus::notFound) {
      return {item.status, {}};
    }
  }
  if (existing.empty()) {
    return {KeychainStatus::notFound, {}};
  }
  return {KeychainStatus::ok, existing};
}

KeychainStatus QtKeychainStore::update(const std::string& service, const std::string& account,
                                       const std::string& data) {
  Outcome item = runJob(Kind::read, service, account);
  if (item.status != KeychainStatus::ok) {
    return item.status;
  }
  // Keeps an item that an unreadable index had lost listed again; the item itself
  // is replaced by the one write below whatever the index says.
  listInIndex(service, account);
  return runJob(Kind::write, service, account, data).status;
}

KeychainStatus QtKeychainStore::add(const std::string& service, const std::string& account,
                                    const std::string& data) {
  Outcome item = runJob(Kind::read, service, account);
  if (item.status == KeychainStatus::ok) {
    return KeychainStatus::duplicate;
  }
  if (item.status != KeychainStatus::notFound) {
    return item.status;
  }
  KeychainStatus listed = listInIndex(service, account);
  if (listed != KeychainStatus::ok) {
    return listed;
  }
  return runJob(Kind::write, service, account, data).status;
}

KeychainStatus QtKeychainStore::remove(const std::string& service, const std::string& account) {
  // Deleting a missing item succeeds in QtKeychain; the interface tells them apart.
  Outcome item = runJob(Kind::read, service, account);
  if (item.status != KeychainStatus::ok) {
    return item.status;
  }
  KeychainStatus removed = runJob(Kind::erase, service, account).status;
  if (removed == KeychainStatus::ok) {
    dropFromIndex(service, account);
  }
  return removed;
}

}  // namespace oskavel

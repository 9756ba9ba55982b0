/*
 * Offers blocking calls on a secret store whose library works with asynchronous jobs. A public
 * call checks the names, onAppThread() moves the work to the application's thread, and runJob()
 * waits for each job in a local event loop. Changes also pass through change(), which refuses a
 * second one arriving while the first waits. Adding lists the name before the item is written, and
 * removing unlists it after the item is gone, so a failure in between leaves at most a name
 * without an item, which accounts() filters out. Error texts from jobs are kept by status for
 * message().
 */
#include "platform/linux/QtKeychainBackend.h"

#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/StrictJson.h"

namespace oskavel {
namespace {

// The index sits under its own service name, so an account that is itself called "accounts" does
// not collide with it.
const char* const indexAccount = "accounts";

// Only EntryNotFound may become `notFound`: addHere() reads that status as "the name is free", so
// mapping a store that cannot be reached to it would let an add go ahead blindly.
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

QString qtext(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtKeychainBackend::QtKeychainBackend(std::chrono::milliseconds timeout) : timeout_(timeout) {}

std::string QtKeychainBackend::indexService(const std::string& service) {
  return service + " (index)";
}

// Returns true only after `work` has run to its end, so callers may let it capture their locals by
// reference.
bool QtKeychainBackend::onAppThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    return false;
  }
  // Work queued from this thread to itself would never start, since the wait below would block the
  // very event loop that has to deliver it.
  if (QThread::currentThread() == app->thread()) {
    work();
    return true;
  }
  // The caller gives up when the application's thread does not take the work in
  // time; once taken, the work runs to its end (each job has its own time-out) and
  // the caller waits for it, so nothing happens after a failure was reported.
  struct Handoff {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool abandoned = false;
    bool done = false;
  };
  // Shared ownership is needed because the queued call can outlive this function after a time-out.
  // It then finds `abandoned` set and returns without touching `work`, whose captured references
  // may be gone by that time.
  auto handoff = std::make_shared<Handoff>();
  QMetaObject::invokeMethod(
      app,
      [handoff, work] {
        {
          std::lock_guard lock(handoff->mutex);
          // Testing `abandoned` and setting `started` under one lock means exactly one side wins:
          // either the work is taken and the caller waits, or the caller has left and the work
          // never runs.
          if (handoff->abandoned) {
            return;
          }
          handoff->started = true;
        }
        handoff->changed.notify_all();
        work();
        {
          std::lock_guard lock(handoff->mutex);
          handoff->done = true;
        }
        handoff->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handoff->mutex);
  // On a time-out wait_for returns with the lock held and the predicate checked once more, so
  // `abandoned` is set before the queued call can look at it.
  if (!handoff->changed.wait_for(lock, timeout_, [&] { return handoff->started; })) {
    handoff->abandoned = true;
    return false;
  }
  // This wait has no limit, because `work` uses the caller's variables until it is done. The lock
  // is released meanwhile, which lets the other thread set `done`.
  handoff->changed.wait(lock, [&] { return handoff->done; });
  return true;
}

QtKeychainBackend::Outcome QtKeychainBackend::runJob(Kind kind, const std::string& service,
                                                     const std::string& account,
                                                     const std::string& data) {
  QKeychain::Job* job = nullptr;
  switch (kind) {
    case Kind::read:
      job = new QKeychain::ReadPasswordJob(qtext(service));
      break;
    case Kind::write: {
      auto* write = new QKeychain::WritePasswordJob(qtext(service));
      // Binary data carries the exact bytes, including NUL and sequences that are not UTF-8, which
      // a text password would not.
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
  job->setAutoDelete(true);         // a job that outlives its time-out cleans up after itself

  // These three are declared outside the loop's scope because the handler writes to them by
  // reference. Their initial values are the answer for a time-out: `notAvailable` with the text
  // below.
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
    // The loop is the timer's context as well, so a timer still pending when the job finishes
    // early goes away with the loop.
    QTimer::singleShot(timeout_, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() would then come before exec() and have no
    // effect, and the loop would run on until the time-out.
    if (!finished) {
      // User input is held back while waiting, but other events, queued calls included, are still
      // handled. That is how a second change can arrive during the first, and why change() keeps a
      // flag.
      loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
  }
  // `notFound` is an ordinary answer, not a failure, so it leaves no message behind.
  if (outcome.status != KeychainStatus::ok && outcome.status != KeychainStatus::notFound) {
    remember(outcome.status, error);
  }
  return outcome;
}

void QtKeychainBackend::remember(KeychainStatus status, const std::string& text) {
  // An empty text would hide the fixed sentence that message() falls back to. Otherwise the newest
  // text for a status replaces the older one.
  if (text.empty()) {
    return;
  }
  // Jobs report on the application's thread while message() may be called on another, hence the
  // mutex.
  std::lock_guard lock(messagesMutex_);
  messages_[status] = text;
}

std::optional<std::string> QtKeychainBackend::message(KeychainStatus status) const {
  {
    std::lock_guard lock(messagesMutex_);
    auto it = messages_.find(status);
    if (it != messages_.end()) {
      return it->second;
    }
  }
  // Reached when no job has left a text for this status. statusOf() yields neither `invalidName`
  // nor `busy`, so those two are always answered from here.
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

Keychain::Result<std::vector<std::string>> QtKeychainBackend::readIndex(
    const std::string& service) {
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
    // Entries that are not strings and repeated names are dropped: ["a","a",3,"b"] gives a, b.
    // dropFromIndex() erases a single match and relies on names being unique.
    if (value.is_string()) {
      std::string name = value.get<std::string>();
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
      }
    }
  }
  return {KeychainStatus::ok, names};
}

KeychainStatus QtKeychainBackend::writeIndex(const std::string& service,
                                             const std::vector<std::string>& accounts) {
  // An empty list is written as [], so the index item remains after its last account is removed;
  // accountsHere() then answers `notFound`, just as it does without an index.
  const std::string data =
      nlohmann::json(accounts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return runJob(Kind::write, indexService(service), indexAccount, data).status;
}

KeychainStatus QtKeychainBackend::listInIndex(const std::string& service,
                                              const std::string& account) {
  auto index = readIndex(service);
  // A missing index is normal for the first account of a service: the list is then empty and the
  // write below creates the item. Any other failure stops here, so that an index that could not be
  // read is not overwritten with a single name.
  if (index.status != KeychainStatus::ok && index.status != KeychainStatus::notFound) {
    return index.status;
  }
  if (std::find(index.value.begin(), index.value.end(), account) != index.value.end()) {
    return KeychainStatus::ok;
  }
  index.value.push_back(account);
  return writeIndex(service, index.value);
}

// Returns nothing because the item is already gone by now: trouble with the index must not turn a
// completed removal into a failure.
void QtKeychainBackend::dropFromIndex(const std::string& service, const std::string& account) {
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

// Operations, run on the application's thread

Keychain::Result<std::vector<std::string>> QtKeychainBackend::accountsHere(
    const std::string& service) {
  auto index = readIndex(service);
  if (index.status != KeychainStatus::ok) {
    return {index.status, {}};
  }
  std::vector<std::string> existing;
  // Each listed name costs one read job. With an index of a, b, c and no item for b, the answer is
  // a, c; the index itself is left as it is, since this runs outside change().
  for (const std::string& name : index.value) {
    Outcome item = runJob(Kind::read, service, name);
    if (item.status == KeychainStatus::ok) {
      existing.push_back(name);
    } else if (item.status != KeychainStatus::notFound) {
      // A partial list would look complete to the caller, so any other failure discards the names
      // found so far.
      return {item.status, {}};
    }
  }
  if (existing.empty()) {
    return {KeychainStatus::notFound, {}};
  }
  return {KeychainStatus::ok, existing};
}

KeychainStatus QtKeychainBackend::updateHere(const std::string& service, const std::string& account,
                                             const std::string& data) {
  Outcome item = runJob(Kind::read, service, account);
  // An update never creates an item: a missing one ends here with `notFound`.
  if (item.status != KeychainStatus::ok) {
    return item.status;
  }
  // Keeps an item that an unreadable index had lost listed again; the item itself
  // is replaced by the one write below whatever the index says.
  listInIndex(service, account);
  return runJob(Kind::write, service, account, data).status;
}

KeychainStatus QtKeychainBackend::addHere(const std::string& service, const std::string& account,
                                          const std::string& data) {
  Outcome item = runJob(Kind::read, service, account);
  if (item.status == KeychainStatus::ok) {
    return KeychainStatus::duplicate;
  }
  // Only a definite `notFound` lets the add go on. After a denial or a time-out the item may well
  // exist, and writing would replace it.
  if (item.status != KeychainStatus::notFound) {
    return item.status;
  }
  // Listing must succeed before the item is written; otherwise a secret could be stored that
  // accountsHere() would not report.
  KeychainStatus listed = listInIndex(service, account);
  if (listed != KeychainStatus::ok) {
    return listed;
  }
  return runJob(Kind::write, service, account, data).status;
}

KeychainStatus QtKeychainBackend::removeHere(const std::string& service,
                                             const std::string& account) {
  // Deleting a missing item succeeds in QtKeychain; the interface tells them apart.
  Outcome item = runJob(Kind::read, service, account);
  if (item.status != KeychainStatus::ok) {
    return item.status;
  }
  KeychainStatus removed = runJob(Kind::erase, service, account).status;
  // The name leaves the index only once the item is erased. The other order could hide an item
  // that still exists.
  if (removed == KeychainStatus::ok) {
    dropFromIndex(service, account);
  }
  return removed;
}

KeychainStatus QtKeychainBackend::change(const std::function<KeychainStatus()>& work) {
  KeychainStatus status = KeychainStatus::notAvailable;
  bool ran = onAppThread([&] {
    // True when this call was delivered by the event loop of a change that is still waiting for a
    // job. Work handed over from another thread can meet this too. Running it now could let both
    // read the same index and the later write undo the earlier one.
    if (changing_) {
      status = KeychainStatus::busy;
      return;
    }
    changing_ = true;
    status = work();
    changing_ = false;
  });
  // When the work never ran, no job reported anything, so the status is set here.
  return ran ? status : KeychainStatus::notAvailable;
}

// The interface

Keychain::Result<std::string> QtKeychainBackend::find(const std::string& service,
                                                      const std::string& account) {
  if (!isText(service) || !isText(account)) {
    return {KeychainStatus::invalidName, {}};
  }
  // This preset is the answer when onAppThread() cannot run the work, which is why its return
  // value is not needed below. Reads do not go through change(), so they are allowed while a
  // change is waiting.
  Result<std::string> result{KeychainStatus::notAvailable, {}};
  onAppThread([&] {
    Outcome item = runJob(Kind::read, service, account);
    result = {item.status,
              item.status == KeychainStatus::ok ? std::move(item.data) : std::string()};
  });
  return result;
}

Keychain::Result<std::vector<std::string>> QtKeychainBackend::accounts(const std::string& service) {
  if (!isText(service)) {
    return {KeychainStatus::invalidName, {}};
  }
  Result<std::vector<std::string>> result{KeychainStatus::notAvailable, {}};
  onAppThread([&] { result = accountsHere(service); });
  return result;
}

KeychainStatus QtKeychainBackend::update(const std::string& service, const std::string& account,
                                         const std::string& data) {
  // Names are checked before any thread is involved, so a bad one fails at once, without a job and
  // whether or not a secret store exists.
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return change([&] { return updateHere(service, account, data); });
}

KeychainStatus QtKeychainBackend::add(const std::string& service, const std::string& account,
                                      const std::string& data, const std::string& /*label*/,
                                      const std::string& /*description*/) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return change([&] { return addHere(service, account, data); });
}

KeychainStatus QtKeychainBackend::remove(const std::string& service, const std::string& account) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return change([&] { return removeHere(service, account); });
}

}  // namespace oskavel

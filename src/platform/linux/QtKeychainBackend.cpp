#include "platform/linux/QtKeychainBackend.h"

#include <gio/gio.h>
#include <qt6keychain/keychain.h>

#include <QByteArray>
#include <QEventLoop>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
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

// Names travel as D-Bus strings and C strings: only UTF-8 text without NUL survives
// unchanged, and two names must never turn into the same key.
bool isText(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    return false;
  }
  QByteArray bytes = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8();
  return bytes.size() == static_cast<qsizetype>(name.size()) &&
         std::equal(name.begin(), name.end(), bytes.constBegin());
}

QString qtext(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The Secret Service's library talks through GDBus's shared session connection, which
// by default sends the process SIGTERM when the bus goes away, from whichever thread
// iterates its events (this one). Here a lost bus only fails the calls: the program
// decides itself when it ends. The connection is shared only while someone holds it,
// so the caller keeps it (none without a bus). Blocks while the bus connects.
GDBusConnection* keepRunningWithoutTheBus() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
  return bus;
}

// The one thread of the process that runs QtKeychain's jobs, with its event loop.
// Work handed to it runs one piece at a time, in order: a piece that waits for its
// job in a local event loop does not let the next one start there (their index
// updates would interleave). Made with the first call; stopped at exit.
class JobThread : public QThread {
 public:
  static JobThread& shared() { return holder().get(); }
  // The thread when it was made already; none otherwise.
  static JobThread* existing() { return holder().thread.load(); }

  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    if (runner_) {
      QMetaObject::invokeMethod(
          runner_, [this] { drain(); }, Qt::QueuedConnection);
    }
  }

  // Runs `work` on the thread at its next event, also inside a piece's local loop.
  void interject(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (runner_) {
      QMetaObject::invokeMethod(runner_, std::move(work), Qt::QueuedConnection);
    }
  }

 protected:
  void run() override {
    GDBusConnection* bus = keepRunningWithoutTheBus();
    QObject runner;
    {
      std::lock_guard lock(mutex_);
      runner_ = &runner;
      if (!queue_.empty()) {
        QMetaObject::invokeMethod(
            runner_, [this] { drain(); }, Qt::QueuedConnection);
      }
    }
    exec();
    {
      std::lock_guard lock(mutex_);
      runner_ = nullptr;
    }
    if (bus) {
      g_object_unref(bus);
    }
  }

 private:
  // Stops the thread at exit; one that does not end in time (a job that blocks it)
  // is left to the end of the process rather than destroyed while it runs.
  struct Holder {
    std::atomic<JobThread*> thread = nullptr;
    std::once_flag started;
    JobThread& get() {
      std::call_once(started, [this] {
        auto* made = new JobThread;
        made->setObjectName(QStringLiteral("oskavel.keyring"));
        made->start();
        thread = made;
      });
      return *thread.load();
    }
    ~Holder() {
      if (JobThread* running = thread.load()) {
        running->quit();
        if (running->wait(2000)) {
          delete running;
        }
      }
    }
  };
  static Holder& holder() {
    static Holder made;
    return made;
  }

  // On the thread: the pieces waiting, each to its end; a drain started inside a
  // piece's local loop leaves them to the one already under way.
  void drain() {
    if (draining_) {
      return;
    }
    draining_ = true;
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          break;
        }
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
    draining_ = false;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  QObject* runner_ = nullptr;  // lives on the thread while its loop runs
  bool draining_ = false;      // the thread's own
};

}  // namespace

// One backend's work, on the jobs' thread; shared with the pieces of work on their way
// there, so a backend that goes leaves none of them without it.
class QtKeychainBackend::Store {
 public:
  explicit Store(std::chrono::milliseconds timeout) : timeout_(timeout) {}

  struct Outcome {
    KeychainStatus status = KeychainStatus::notAvailable;
    std::string data;
  };
  enum class Kind { read, write, erase };

  // Set by `interrupt`; the waits on the pieces of work watch it.
  std::mutex mutex;
  std::condition_variable answered;
  bool interrupted = false;

  bool isInterrupted() {
    std::lock_guard lock(mutex);
    return interrupted;
  }

  void interrupt() {
    {
      std::lock_guard lock(mutex);
      interrupted = true;
    }
    answered.notify_all();
  }

  // On the jobs' thread: ends the local loop of the job under way.
  void quitWaiting() {
    if (waiting_) {
      waiting_->quit();
    }
  }

  Outcome runJob(Kind kind, const std::string& service, const std::string& account,
                 const std::string& data = {});
  std::optional<std::string> message(KeychainStatus status) const;

  Result<std::vector<std::string>> accounts(const std::string& service);
  KeychainStatus update(const std::string& service, const std::string& account,
                        const std::string& data);
  KeychainStatus add(const std::string& service, const std::string& account,
                     const std::string& data);
  KeychainStatus remove(const std::string& service, const std::string& account);

 private:
  Result<std::vector<std::string>> readIndex(const std::string& service);
  KeychainStatus writeIndex(const std::string& service, const std::vector<std::string>& accounts);
  KeychainStatus listInIndex(const std::string& service, const std::string& account);
  void dropFromIndex(const std::string& service, const std::string& account);
  void remember(KeychainStatus status, const std::string& text);

  const std::chrono::milliseconds timeout_;
  QEventLoop* waiting_ = nullptr;  // the jobs' thread's own
  mutable std::mutex messagesMutex_;
  std::map<KeychainStatus, std::string> messages_;
};

QtKeychainBackend::Store::Outcome QtKeychainBackend::Store::runJob(Kind kind,
                                                                   const std::string& service,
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

void QtKeychainBackend::Store::remember(KeychainStatus status, const std::string& text) {
  if (text.empty()) {
    return;
  }
  std::lock_guard lock(messagesMutex_);
  messages_[status] = text;
}

std::optional<std::string> QtKeychainBackend::Store::message(KeychainStatus status) const {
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

Keychain::Result<std::vector<std::string>> QtKeychainBackend::Store::readIndex(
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
    if (value.is_string()) {
      std::string name = value.get<std::string>();
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
      }
    }
  }
  return {KeychainStatus::ok, names};
}

KeychainStatus QtKeychainBackend::Store::writeIndex(const std::string& service,
                                                    const std::vector<std::string>& accounts) {
  const std::string data =
      nlohmann::json(accounts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return runJob(Kind::write, indexService(service), indexAccount, data).status;
}

KeychainStatus QtKeychainBackend::Store::listInIndex(const std::string& service,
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

void QtKeychainBackend::Store::dropFromIndex(const std::string& service,
                                             const std::string& account) {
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

// Operations, on the jobs' thread

Keychain::Result<std::vector<std::string>> QtKeychainBackend::Store::accounts(
    const std::string& service) {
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

KeychainStatus QtKeychainBackend::Store::update(const std::string& service,
                                                const std::string& account,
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

KeychainStatus QtKeychainBackend::Store::add(const std::string& service, const std::string& account,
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

KeychainStatus QtKeychainBackend::Store::remove(const std::string& service,
                                                const std::string& account) {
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

// The interface

QtKeychainBackend::QtKeychainBackend(std::chrono::milliseconds timeout)
    : store_(std::make_shared<Store>(timeout)) {}

QtKeychainBackend::~QtKeychainBackend() {
  interrupt();
}

std::string QtKeychainBackend::indexService(const std::string& service) {
  return service + " (index)";
}

template <class T>
T QtKeychainBackend::onJobThread(T ifInterrupted, std::function<T(Store&)> work) {
  std::shared_ptr<Store> store = store_;
  if (store->isInterrupted()) {
    return ifInterrupted;
  }
  JobThread& jobs = JobThread::shared();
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
  if (JobThread* jobs = JobThread::existing()) {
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
  return onJobThread<Result<std::string>>({KeychainStatus::notAvailable, {}}, [=](Store& store) {
    Store::Outcome item = store.runJob(Store::Kind::read, service, account);
    return Result<std::string>{
        item.status, item.status == KeychainStatus::ok ? std::move(item.data) : std::string()};
  });
}

Keychain::Result<std::vector<std::string>> QtKeychainBackend::accounts(const std::string& service) {
  if (!isText(service)) {
    return {KeychainStatus::invalidName, {}};
  }
  return onJobThread<Result<std::vector<std::string>>>(
      {KeychainStatus::notAvailable, {}}, [=](Store& store) { return store.accounts(service); });
}

KeychainStatus QtKeychainBackend::update(const std::string& service, const std::string& account,
                                         const std::string& data) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable, [=](Store& store) {
    return store.update(service, account, data);
  });
}

KeychainStatus QtKeychainBackend::add(const std::string& service, const std::string& account,
                                      const std::string& data, const std::string& /*label*/,
                                      const std::string& /*description*/) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable, [=](Store& store) {
    return store.add(service, account, data);
  });
}

KeychainStatus QtKeychainBackend::remove(const std::string& service, const std::string& account) {
  if (!isText(service) || !isText(account)) {
    return KeychainStatus::invalidName;
  }
  return onJobThread<KeychainStatus>(KeychainStatus::notAvailable,
                                     [=](Store& store) { return store.remove(service, account); });
}

}  // namespace oskavel

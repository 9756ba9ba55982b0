#include "platform/linux/KeychainJobThread.h"

#include <gio/gio.h>

#include <QMetaObject>
#include <QString>

namespace oskavel {
namespace {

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

// GDBus ends a finished call in steps it dispatches to the thread that made it (this
// one): let what is already due run before the thread ends, so no half-ended call is
// left behind. Bounded, since a source that renews itself must not hold up the exit.
void finishDispatched() {
  GMainContext* context = g_main_context_get_thread_default();
  for (int i = 0; context && i < 64 && g_main_context_pending(context); ++i) {
    g_main_context_iteration(context, FALSE);
  }
}

}  // namespace

// Stops the thread at exit; one that does not end in time (a job that blocks it) is
// left to the end of the process rather than destroyed while it runs.
struct KeychainJobThread::Holder {
  std::atomic<KeychainJobThread*> thread = nullptr;
  std::once_flag started;
  KeychainJobThread& get() {
    std::call_once(started, [this] {
      auto* made = new KeychainJobThread;
      made->setObjectName(QStringLiteral("oskavel.keyring"));
      made->start();
      thread = made;
    });
    return *thread.load();
  }
  ~Holder() {
    if (KeychainJobThread* running = thread.load()) {
      running->quit();
      if (running->wait(2000)) {
        delete running;
      }
    }
  }
};

KeychainJobThread::Holder& KeychainJobThread::holder() {
  static Holder made;
  return made;
}

KeychainJobThread& KeychainJobThread::shared() {
  return holder().get();
}

KeychainJobThread* KeychainJobThread::existing() {
  return holder().thread.load();
}

void KeychainJobThread::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
  if (runner_) {
    QMetaObject::invokeMethod(
        runner_, [this] { drain(); }, Qt::QueuedConnection);
  }
}

void KeychainJobThread::interject(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (runner_) {
    QMetaObject::invokeMethod(runner_, std::move(work), Qt::QueuedConnection);
  }
}

void KeychainJobThread::run() {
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
  finishDispatched();
}

void KeychainJobThread::drain() {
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

}  // namespace oskavel

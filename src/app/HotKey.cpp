/*
 * Registers system-wide chords with a backend under rising identifiers, then finds the hot key by
 * identifier on each press and queues its action.
 */
#include "app/HotKey.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cassert>
#include <limits>

namespace oskavel {

HotKeys::HotKeys(GlobalHotKey* backend) : backend_(backend) {}

std::shared_ptr<HotKey> HotKeys::make(uint32_t keyCode, HotKeyModifiers modifiers,
                                      std::function<void()> action) {
  auto hotKey = std::make_shared<HotKey>(backend_, std::move(action));
  if (!backend_) {
    return nullptr;
  }
  if (!installed_) {
    backend_->onPressed = [this](uint32_t id) { pressed(id); };
    installed_ = true;
  }
  assert(nextID_ < std::numeric_limits<uint32_t>::max());
  const uint32_t id = nextID_++;
  // A refusal uses up the identifier: if 1 is refused, the next call tries 2. ref_ is still empty
  // then, so the discarded HotKey unregisters nothing.
  if (!backend_->registerHotKey(id, keyCode, modifiers)) {
    return nullptr;
  }
  hotKey->ref_ = id;
  handlers_[id] = hotKey;
  return hotKey;
}

void HotKeys::pressed(uint32_t id) {
  auto it = handlers_.find(id);
  if (it == handlers_.end()) {
    return;
  }
  // Never run the action inside the key handler: post it to the main thread's queue.
  std::weak_ptr<HotKey> weak = it->second;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak] {
        // The queued call holds a weak pointer, so it does nothing if the hot key has gone
        // meanwhile.
        if (auto hotKey = weak.lock(); hotKey && hotKey->action_) {
          hotKey->action_();
        }
      },
      Qt::QueuedConnection);
}

HotKey::HotKey(GlobalHotKey* backend, std::function<void()> action)
    : backend_(backend), action_(std::move(action)) {}

HotKey::~HotKey() {
  if (ref_ && backend_) {
    backend_->unregisterHotKey(*ref_);
  }
}

}  // namespace oskavel

#include "chair/keys/KeyStoreWrites.h"

#include "chair/keys/KeyStoreFiles.h"

namespace oskavel {

void KeyStoreWrites::Turns::wait(uint64_t turn) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return next_ == turn; });
}

void KeyStoreWrites::Turns::done() {
  {
    std::lock_guard lock(mutex_);
    next_ += 1;
  }
  changed_.notify_all();
}

KeyStoreWrites::KeyStoreWrites(
    std::shared_ptr<Turns> turns, std::shared_ptr<KeySecrets> secrets,
    std::vector<KeySecrets::Change> changes,
    std::optional<std::pair<std::filesystem::path, std::map<std::string, std::string>>> names,
    std::optional<std::pair<std::filesystem::path, std::set<std::string>>> seen)
    : turns_(std::move(turns)),
      secrets_(std::move(secrets)),
      changes_(std::move(changes)),
      names_(std::move(names)),
      seen_(std::move(seen)) {
  if (!changes_.empty() || names_ || seen_) {
    turn_ = turns_->take();
  }
}

KeyStoreWrites::~KeyStoreWrites() {
  try {
    run();
  } catch (...) {
    // Nobody is left to tell; the next write of the same file brings it up to date.
  }
}

KeyStoreWrites::KeyStoreWrites(KeyStoreWrites&& other) noexcept {
  *this = std::move(other);
}

KeyStoreWrites& KeyStoreWrites::operator=(KeyStoreWrites&& other) noexcept {
  if (this != &other) {
    try {
      run();
    } catch (...) {
    }
    turns_ = std::move(other.turns_);
    turn_ = other.turn_;
    other.turn_ = 0;
    secrets_ = std::move(other.secrets_);
    changes_ = std::move(other.changes_);
    names_ = std::move(other.names_);
    seen_ = std::move(other.seen_);
  }
  return *this;
}

void KeyStoreWrites::run() {
  if (turn_ == 0) {
    return;
  }
  turns_->wait(turn_);
  turn_ = 0;
  try {
    if (!changes_.empty()) {
      secrets_->apply(changes_);
    }
    if (names_) {
      KeyStoreFiles::writeNames(names_->first, names_->second);
    }
    if (seen_) {
      KeyStoreFiles::writeSeen(seen_->first, seen_->second);
    }
  } catch (...) {
    turns_->done();
    throw;
  }
  turns_->done();
}

}  // namespace oskavel

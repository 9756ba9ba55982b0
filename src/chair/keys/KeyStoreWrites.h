#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chair/keys/KeySecrets.h"

namespace oskavel {

// The file work that changes of the key store left to do while it defers its writes:
// taken under the lock that guards the store, run after that lock is released, so a
// slow disk never holds up whoever needs the lock. Writes run in the order they were
// taken, each waiting for those before it, so an older list never replaces a newer one.
// Move-only; one that is never run runs when it is destroyed (its failure ignored).
class KeyStoreWrites {
 public:
  // Hands out the turns; shared by the store and every batch of writes it made.
  class Turns {
   public:
    uint64_t take() { return issued_.fetch_add(1) + 1; }
    void wait(uint64_t turn);
    void done();

   private:
    std::atomic<uint64_t> issued_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t next_ = 1;
  };

  KeyStoreWrites() = default;
  KeyStoreWrites(
      std::shared_ptr<Turns> turns, std::shared_ptr<KeySecrets> secrets,
      std::vector<KeySecrets::Change> changes,
      std::optional<std::pair<std::filesystem::path, std::map<std::string, std::string>>> names,
      std::optional<std::pair<std::filesystem::path, std::set<std::string>>> seen);
  ~KeyStoreWrites();
  KeyStoreWrites(KeyStoreWrites&& other) noexcept;
  KeyStoreWrites& operator=(KeyStoreWrites&& other) noexcept;
  KeyStoreWrites(const KeyStoreWrites&) = delete;
  KeyStoreWrites& operator=(const KeyStoreWrites&) = delete;

  bool empty() const { return turn_ == 0; }
  // The backend's changes, then "names.json", then "seen.json"; stops at the first
  // failure and passes it on. Never call it with the store's lock held.
  void run();

 private:
  std::shared_ptr<Turns> turns_;
  uint64_t turn_ = 0;  // 0: nothing to do, or done
  std::shared_ptr<KeySecrets> secrets_;
  std::vector<KeySecrets::Change> changes_;
  std::optional<std::pair<std::filesystem::path, std::map<std::string, std::string>>> names_;
  std::optional<std::pair<std::filesystem::path, std::set<std::string>>> seen_;
};

}  // namespace oskavel

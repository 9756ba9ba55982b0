/*
 * Maps chair serials to key pairs, display names and a "seen" mark, and keeps the three in step as
 * chairs are saved, renamed and removed. Serials are uppercased on the way in, so lookups ignore
 * case. Each change updates the maps in memory first, then goes through a small write helper. That
 * helper writes at once or, after deferWrites, only notes the work, which takeWrites later hands
 * over as one KeyStoreWrites.
 */
#include "chair/keys/KeyStore.h"

#include <algorithm>
#include <utility>

#include "chair/keys/JSONFileSecrets.h"
#include "chair/keys/KeyStoreFiles.h"
#include "chair/keys/LocalizedOrder.h"
#include "chair/protocol/OskavelParser.h"
#include "chair/protocol/TextCase.h"

namespace oskavel {

// Without a secrets backend the pairs go to keys.json in the directory; names and seen marks live
// in their own files there with either backend.
KeyStore::KeyStore(const std::filesystem::path& directory, std::shared_ptr<KeySecrets> secrets,
                   std::vector<std::filesystem::path> migrateFrom)
    : url_(directory / "keys.json"),
      namesURL_(directory / "names.json"),
      seenURL_(directory / "seen.json"),
      secrets_(secrets ? std::move(secrets) : std::make_shared<JSONFileSecrets>(url_)),
      migrateFrom_(std::move(migrateFrom)) {
  load();
}

std::string KeyStore::upper(std::string_view text) {
  return TextCase::upper(text);
}

// At least one digit must follow the prefix: "Oskavel 12" passes, "Oskavel " and "Oskavel 2b" do
// not.
bool KeyStore::isDefaultName(std::string_view name) {
  constexpr std::string_view prefix = "Oskavel ";
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  const auto number = name.substr(prefix.size());
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A pair whose first key is unreadable equals nothing, not even itself, so two broken pairs are
// not taken for the same chair.
bool KeyStore::same(const OskavelKeys& a, const OskavelKeys& b) {
  const auto a1 = a.k1();
  return a1 && a1 == b.k1() && a.k2() == b.k2();
}

// Without a serial the answer is the only stored pair; with two or more there is no telling which
// is meant, so none is returned.
std::optional<OskavelKeys> KeyStore::keys(const std::optional<std::string>& serial) const {
  if (serial) {
    auto it = all_.find(upper(*serial));
    return it == all_.end() ? std::nullopt : std::optional(it->second);
  }
  if (all_.size() == 1) {
    return all_.begin()->second;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, OskavelKeys>> KeyStore::match(
    std::span<const uint8_t> frame) const {
  for (const auto& [serial, keys] : all_) {
    if (OskavelParser::verifyKey1(keys, frame)) {
      return std::pair(serial, keys);
    }
  }
  return std::nullopt;
}

std::optional<std::string> KeyStore::name(const std::string& serial) const {
  auto it = names_.find(upper(serial));
  return it == names_.end() ? std::nullopt : std::optional(it->second);
}

std::string KeyStore::label(const std::string& serial) const {
  return name(serial).value_or("Oskavel");
}

std::vector<std::string> KeyStore::serials() const {
  std::vector<std::pair<std::string, std::string>> labelled;
  for (const auto& serial : seen_) {
    labelled.emplace_back(label(serial), serial);
  }
  // Equal labels, such as those of two unnamed chairs, fall back to the serial, which keeps the
  // order stable between calls.
  std::sort(labelled.begin(), labelled.end(), [](const auto& a, const auto& b) {
    const int order = LocalizedOrder::compare(a.first, b.first);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  std::vector<std::string> result;
  for (auto& entry : labelled) {
    result.push_back(std::move(entry.second));
  }
  return result;
}

bool KeyStore::nameTaken(const std::string& name, const std::string& except) const {
  const std::string wanted = TextCase::lower(TextCase::trimWhitespace(name));
  const std::string exceptUp = upper(except);
  return std::any_of(names_.begin(), names_.end(), [&](const auto& entry) {
    return entry.first != exceptUp && TextCase::lower(entry.second) == wanted;
  });
}

// Picks the lowest free number, ignoring case: with "Oskavel 1" and "oskavel 3" in use the result
// is "Oskavel 2".
std::string KeyStore::nextDefaultName() const {
  std::set<std::string> taken;
  for (const auto& [serial, name] : names_) {
    taken.insert(TextCase::lower(name));
  }
  for (int number = 1;; ++number) {
    if (!taken.contains("oskavel " + std::to_string(number))) {
      return "Oskavel " + std::to_string(number);
    }
  }
}

void KeyStore::markSeen(const std::string& serial) {
  const std::string up = upper(serial);
  if (!all_.contains(up) || seen_.contains(up)) {
    return;
  }
  seen_.insert(up);
  writeSeen();
  if (!names_.contains(up)) {
    names_[up] = nextDefaultName();
    writeNames();
  }
}

// A pair belongs to one serial. Saving the pair of "A", seen and named "Desk", under "B" drops A,
// and B takes over the name and the seen mark even when listed is false.
void KeyStore::save(const OskavelKeys& keys, const std::string& serial, bool listed) {
  const std::string up = upper(serial);
  std::vector<std::string> replaced;
  bool namesChanged = false;
  bool seenChanged = false;
  for (const auto& [other, stored] : all_) {
    if (other != up && same(stored, keys)) {
      replaced.push_back(other);
    }
  }
  for (const auto& other : replaced) {
    all_.erase(other);
    if (seen_.erase(other) > 0) {
      seenChanged = true;
    }
    if (auto it = names_.find(other); it != names_.end()) {
      std::string inherited = it->second;
      names_.erase(it);
      // Keeps a name the serial already has; among several replaced serials, the first in
      // ascending order passes its name on.
      names_.try_emplace(up, std::move(inherited));
      namesChanged = true;
    }
  }
  all_[up] = keys;
  // The new entry is stored before the old ones go, so a failure in between leaves the pair stored
  // twice rather than lost.
  storeSecret(keys, up);
  for (const auto& other : replaced) {
    removeSecret(other);
  }
  if (namesChanged) {
    writeNames();
  }
  if (seenChanged) {
    // Needed although markSeen writes too: it returns early when the serial was already seen, and
    // the erased marks would stay in the file.
    writeSeen();
    markSeen(up);
  } else if (listed) {
    markSeen(up);
  }
}

void KeyStore::setName(const std::optional<std::string>& name, const std::string& serial) {
  const std::string up = upper(serial);
  const std::string trimmed = TextCase::trimWhitespace(name.value_or(""));
  if (!trimmed.empty() && nameTaken(trimmed, up)) {
    throw NameError::taken(trimmed);
  }
  // Erasing first frees the chair's own number: clearing the name of "Oskavel 1" can give "Oskavel
  // 1" again.
  names_.erase(up);
  names_[up] = trimmed.empty() ? nextDefaultName() : trimmed;
  writeNames();
}

void KeyStore::remove(const std::string& serial) {
  const std::string up = upper(serial);
  all_.erase(up);
  removeSecret(up);
  if (names_.erase(up) > 0) {
    writeNames();
  }
  if (seen_.erase(up) > 0) {
    writeSeen();
  }
}

void KeyStore::writeNames() {
  if (deferring_) {
    namesPending_ = true;
    return;
  }
  KeyStoreFiles::writeNames(namesURL_, names_);
}

void KeyStore::writeSeen() {
  if (deferring_) {
    seenPending_ = true;
    return;
  }
  KeyStoreFiles::writeSeen(seenURL_, seen_);
}

void KeyStore::storeSecret(const OskavelKeys& keys, const std::string& serial) {
  if (deferring_) {
    pendingChanges_.push_back({serial, keys});
    return;
  }
  secrets_->set(keys, serial);
}

void KeyStore::removeSecret(const std::string& serial) {
  if (deferring_) {
    pendingChanges_.push_back({serial, std::nullopt});
    return;
  }
  secrets_->remove(serial);
}

void KeyStore::deferWrites() {
  deferring_ = true;
}

// Names and seen marks go out as full copies of their current state, so many changes cost one
// write each. Secret changes go out as a list in the order they were made, and the exchange leaves
// that list empty for the next batch.
KeyStoreWrites KeyStore::takeWrites() {
  // Asked after every batch of frames: nothing to copy or hand out most of the time.
  if (!namesPending_ && !seenPending_ && pendingChanges_.empty()) {
    return {};
  }
  std::optional<std::pair<std::filesystem::path, std::map<std::string, std::string>>> names;
  std::optional<std::pair<std::filesystem::path, std::set<std::string>>> seen;
  if (namesPending_) {
    names.emplace(namesURL_, names_);
  }
  if (seenPending_) {
    seen.emplace(seenURL_, seen_);
  }
  namesPending_ = false;
  seenPending_ = false;
  return KeyStoreWrites(turns_, secrets_, std::exchange(pendingChanges_, {}), std::move(names),
                        std::move(seen));
}

KeyStore::~KeyStore() {
  takeWrites();  // runs as it goes
}

}  // namespace oskavel

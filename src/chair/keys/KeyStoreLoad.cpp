// Loading the key store: migration into another backend, adopting the stored pairs
// under upper-case serials without duplicates, and repairing names and seen marks.
#include <algorithm>
#include <system_error>

#include "chair/keys/JSONFileSecrets.h"
#include "chair/keys/KeyStore.h"
#include "chair/keys/KeyStoreFiles.h"
#include "platform/DataFile.h"

namespace oskavel {

namespace {

bool listed(const std::map<std::string, OskavelKeys>& pairs, const std::string& serial) {
  return pairs.contains(serial) || pairs.contains(KeyStore::upper(serial));
}

}  // namespace

void KeyStore::migrate() {
  std::vector<std::filesystem::path> files{url_};
  files.insert(files.end(), migrateFrom_.begin(), migrateFrom_.end());
  for (const auto& file : files) {
    try {
      const auto text = DataFile::read(file);
      if (!text) {
        continue;
      }
      const auto pairs = JSONFileSecrets::decode(*text);
      const auto before = secrets_->loadAll();
      for (const auto& [serial, keys] : pairs) {
        if (!listed(before, serial)) {
          secrets_->set(keys, serial);
        }
      }
      const auto after = secrets_->loadAll();
      if (std::all_of(pairs.begin(), pairs.end(),
                      [&](const auto& entry) { return listed(after, entry.first); })) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
      }
    } catch (const std::exception&) {
      continue;  // this file stays where it is; the next one may still move
    }
  }
}

void KeyStore::load() {
  if (!dynamic_cast<JSONFileSecrets*>(secrets_.get())) {
    migrate();
  }
  std::map<std::string, OskavelKeys> stored;
  try {
    stored = secrets_->loadAll();
  } catch (const std::exception&) {
    return;  // nothing is known, so nothing is written
  }
  std::error_code error;
  const bool seenExists = std::filesystem::exists(seenURL_, error) || error;
  if (stored.empty() && !seenExists) {
    return;  // a fresh installation
  }
  const auto rawNames =
      KeyStoreFiles::readNames(namesURL_).value_or(std::map<std::string, std::string>{});

  // Adopt the pairs under upper-case serials, one serial per pair.
  std::vector<std::pair<std::string, OskavelKeys>> ordered(stored.begin(), stored.end());
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    const auto upA = upper(a.first);
    const auto upB = upper(b.first);
    return upA != upB ? upA < upB : a.first < b.first;
  });
  std::map<std::string, OskavelKeys> adopted;
  for (const auto& entry : ordered) {
    const OskavelKeys& keys = entry.second;
    const std::string up = upper(entry.first);
    if (adopted.contains(up)) {
      continue;
    }
    auto twin = std::find_if(adopted.begin(), adopted.end(),
                             [&](const auto& other) { return same(other.second, keys); });
    if (twin == adopted.end()) {
      adopted[up] = keys;
    } else if (!rawNames.contains(twin->first) && rawNames.contains(up)) {
      adopted.erase(twin);
      adopted[up] = keys;
    }
  }
  all_ = std::move(adopted);

  std::set<std::string> dropped;
  for (const auto& [serial, keys] : stored) {
    if (!all_.contains(upper(serial))) {
      dropped.insert(upper(serial));
    }
  }
  auto seenList = KeyStoreFiles::readSeen(seenURL_);
  bool seenChanged = false;
  if (seenList) {
    for (const auto& serial : dropped) {
      seenChanged = seenList->erase(serial) != 0 || seenChanged;
    }
  }
  for (const auto& [serial, name] : rawNames) {
    if (all_.contains(serial) || (seenList && seenList->contains(serial))) {
      names_[serial] = name;
    }
  }
  if (seenList) {
    seen_ = std::move(*seenList);
    if (seenChanged) {
      // A pair's loser loses its mark on disk too, or it would come back on the next
      // launch as a chair without keys.
      try {
        writeSeen();
      } catch (const std::exception&) {
      }
    }
  } else {
    if (all_.size() == 1) {
      seen_ = {all_.begin()->first};
    } else {
      for (const auto& [serial, name] : names_) {
        if (!isDefaultName(name)) {
          seen_.insert(serial);
        }
      }
    }
    try {
      writeSeen();
    } catch (const std::exception&) {
    }
  }
  std::erase_if(names_, [&](const auto& entry) {
    return !seen_.contains(entry.first) && isDefaultName(entry.second);
  });
  for (const auto& serial : seen_) {
    if (!names_.contains(serial)) {
      names_[serial] = nextDefaultName();
    }
  }
  // Write the adopted pairs back under their serials and drop the others.
  for (const auto& [serial, keys] : all_) {
    auto it = stored.find(serial);
    if (it == stored.end() || !(it->second == keys)) {
      try {
        secrets_->set(keys, serial);
      } catch (const std::exception&) {
      }
    }
  }
  for (const auto& [serial, keys] : stored) {
    if (!all_.contains(serial)) {
      try {
        secrets_->remove(serial);
      } catch (const std::exception&) {
      }
    }
  }
  if (names_ != rawNames) {
    try {
      writeNames();
    } catch (const std::exception&) {
    }
  }
}

}  // namespace oskavel

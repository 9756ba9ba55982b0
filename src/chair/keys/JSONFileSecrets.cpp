/*
 * Keeps all key pairs in one JSON object on disk, with no copy in memory between calls. A change
 * loads the whole file into a map, edits the map and writes all of it back. Storing gets past a
 * damaged file by moving it aside; a lone removal passes the failure on.
 */
#include "chair/keys/JSONFileSecrets.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "base/StrictJson.h"

#include "platform/DataFile.h"

namespace oskavel {

std::string JSONFileSecrets::encode(const std::map<std::string, OskavelKeys>& pairs) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [serial, keys] : pairs) {
    object[serial] = keys;
  }
  // With the replace handler, invalid UTF-8 in a serial becomes U+FFFD; the default handler would
  // make dump throw.
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One entry that does not convert to a pair fails the whole text. The DecodeError for a non-object
// passes the catch below, as it is no nlohmann exception.
std::map<std::string, OskavelKeys> JSONFileSecrets::decode(const std::string& text) {
  try {
    const auto json = StrictJson::parseOrThrow(text);
    if (!json.is_object()) {
      throw DecodeError("the key file is not a JSON object");
    }
    std::map<std::string, OskavelKeys> pairs;
    for (const auto& [serial, value] : json.items()) {
      pairs[serial] = value.get<OskavelKeys>();
    }
    return pairs;
  } catch (const nlohmann::json::exception& error) {
    throw DecodeError(std::string("the key file cannot be decoded: ") + error.what());
  }
}

std::map<std::string, OskavelKeys> JSONFileSecrets::loadAll() {
  const auto text = DataFile::read(url_);
  if (!text) {
    return {};
  }
  return decode(*text);
}

void JSONFileSecrets::set(const OskavelKeys& keys, const std::string& serial) {
  std::map<std::string, OskavelKeys> pairs;
  try {
    pairs = loadAll();
  } catch (const std::exception&) {
    // Never replace the pairs of a damaged file with the new one alone.
    if (!DataFile::moveAside(url_)) {
      throw;
    }
  }
  pairs[serial] = keys;
  write(pairs);
}

void JSONFileSecrets::remove(const std::string& serial) {
  auto pairs = loadAll();
  if (pairs.erase(serial) == 0) {
    return;
  }
  write(pairs);
}

void JSONFileSecrets::apply(const std::vector<Change>& changes) {
  const bool stores = std::any_of(changes.begin(), changes.end(),
                                  [](const Change& change) { return change.keys.has_value(); });
  std::map<std::string, OskavelKeys> pairs;
  try {
    pairs = loadAll();
  } catch (const std::exception&) {
    // Removals alone give no reason to displace the damaged file. A batch that stores a pair goes
    // on from an empty map.
    if (!stores || !DataFile::moveAside(url_)) {
      throw;
    }
  }
  bool changed = false;
  for (const auto& change : changes) {
    if (change.keys) {
      pairs[change.serial] = *change.keys;
      changed = true;
    } else {
      // The erase stands left of the || so that it runs even when changed is already true.
      changed = pairs.erase(change.serial) > 0 || changed;
    }
  }
  if (changed) {
    write(pairs);
  }
}

void JSONFileSecrets::write(const std::map<std::string, OskavelKeys>& pairs) {
  // Created 0600 from the start and renamed into place: never a moment with the
  // keys readable by others, never a half-written file.
  DataFile::writeAtomically(url_, encode(pairs), 0600);
}

}  // namespace oskavel

/*
 * Reads and writes the name and seen lists as JSON, keeping a missing file apart from a damaged
 * one. Both readers share one parsing step and then check the shape themselves. Both writers run
 * the matching reader on the old file first, purely to learn whether it must be set aside before
 * the new content replaces it.
 */
#include "chair/keys/KeyStoreFiles.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/StrictJson.h"
#include "chair/protocol/TextCase.h"
#include "platform/DataFile.h"

namespace oskavel {

namespace {

constexpr mode_t listMode = 0600;  // nothing but this program reads them

// A missing file returns none and leaves `damaged` as it was; a failed read or invalid JSON
// returns none and sets it.
std::optional<nlohmann::json> readJSON(const std::filesystem::path& path, bool& damaged) {
  try {
    const auto text = DataFile::read(path);
    if (!text) {
      return std::nullopt;
    }
    auto json = StrictJson::parse(*text);
    if (!json) {
      damaged = true;
    }
    return json;
  } catch (const std::exception&) {
    damaged = true;
    return std::nullopt;
  }
}

void setAsideIfDamaged(const std::filesystem::path& path, bool damaged) {
  if (damaged) {
    DataFile::setAside(path);
  }
}

// Invalid UTF-8 in a name is written as the replacement character, since the default error handler
// would throw and stop the write.
void write(const std::filesystem::path& path, const nlohmann::json& json) {
  DataFile::writeAtomically(
      path, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), listMode);
}

}  // namespace

std::optional<std::map<std::string, std::string>> KeyStoreFiles::readNames(
    const std::filesystem::path& path, bool* damaged) {
  bool bad = false;
  const auto json = readJSON(path, bad);
  std::optional<std::map<std::string, std::string>> names;
  if (json && json->is_object()) {
    names.emplace();
    for (const auto& [serial, name] : json->items()) {
      // One value that is not a string rejects the whole file, so no partial list is returned.
      if (!name.is_string()) {
        names.reset();
        break;
      }
      // Items come in byte order, so with {"ab": "x", "AB": "y"} the key "AB" comes first and "y"
      // is kept.
      names->try_emplace(TextCase::upper(serial), name.get<std::string>());
    }
  }
  // Valid JSON of the wrong shape, such as a list where an object belongs, is damage too.
  bad = bad || (json && !names);
  if (damaged) {
    *damaged = bad;
  }
  return names;
}

std::optional<std::set<std::string>> KeyStoreFiles::readSeen(const std::filesystem::path& path,
                                                             bool* damaged) {
  bool bad = false;
  const auto json = readJSON(path, bad);
  std::optional<std::set<std::string>> seen;
  if (json && json->is_array() &&
      std::all_of(json->begin(), json->end(), [](const auto& v) { return v.is_string(); })) {
    // An empty list gives an empty set, not none. Loading depends on the difference: it rebuilds
    // the marks only when there is no list.
    seen.emplace();
    for (const auto& serial : *json) {
      seen->insert(TextCase::upper(serial.get<std::string>()));
    }
  }
  bad = bad || (json && !seen);
  if (damaged) {
    *damaged = bad;
  }
  return seen;
}

void KeyStoreFiles::writeNames(const std::filesystem::path& path,
                               const std::map<std::string, std::string>& names) {
  bool damaged = false;
  // Only the damage flag matters here; the names read are discarded.
  readNames(path, &damaged);
  setAsideIfDamaged(path, damaged);
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [serial, name] : names) {
    object[serial] = name;
  }
  write(path, object);
}

void KeyStoreFiles::writeSeen(const std::filesystem::path& path,
                              const std::set<std::string>& seen) {
  bool damaged = false;
  readSeen(path, &damaged);
  setAsideIfDamaged(path, damaged);
  write(path, nlohmann::json(std::vector<std::string>(seen.begin(), seen.end())));
}

}  // namespace oskavel

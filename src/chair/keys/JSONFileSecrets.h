#pragma once

#include <filesystem>
#include <stdexcept>

#include "chair/keys/KeySecrets.h"

namespace oskavel {

// The key pairs in one JSON file ("keys.json"): an object of serial → {"key1",
// "key2"}, readable by its owner only (mode 0600 from the moment it exists).
class JSONFileSecrets : public KeySecrets {
 public:
  // The file exists but is not a key file.
  class DecodeError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit JSONFileSecrets(std::filesystem::path url) : url_(std::move(url)) {}

  const std::filesystem::path& url() const { return url_; }

  // No file: empty. A file that cannot be read or decoded throws (std::system_error
  // or DecodeError).
  std::map<std::string, OskavelKeys> loadAll() override;
  // Before writing over a file that cannot be read or decoded, moves it aside
  // ("keys.json.unreadable-<UTC time>") so the pairs it holds survive.
  void set(const OskavelKeys& keys, const std::string& serial) override;
  // No write when the serial is not stored. An unreadable file is left alone and
  // its failure passed on.
  void remove(const std::string& serial) override;
  // One read and at most one write for the whole batch; a damaged file is moved aside
  // first when the batch stores a pair, as `set` does.
  void apply(const std::vector<Change>& changes) override;

  // The key file's bytes for these pairs: indented, serials ascending.
  static std::string encode(const std::map<std::string, OskavelKeys>& pairs);
  // Throws DecodeError unless the text is such a file.
  static std::map<std::string, OskavelKeys> decode(const std::string& text);

 private:
  void write(const std::map<std::string, OskavelKeys>& pairs);

  std::filesystem::path url_;
};

}  // namespace oskavel

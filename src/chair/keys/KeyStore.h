#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chair/keys/KeySecrets.h"
#include "chair/keys/KeyStoreWrites.h"
#include "chair/protocol/OskavelKeys.h"

namespace oskavel {

// Every chair this computer has known: its key pair by serial (in a `KeySecrets`
// backend, normally "keys.json"), the name the user gave it ("names.json") and
// whether it has been seen ("seen.json"). Serials are upper-cased before they are
// stored or looked up. No lock of its own: the device controller calls it under its
// lock, and has it defer its writes, which it then runs outside that lock. Changes
// pass on the first failed write; loading never fails.
class KeyStore {
 public:
  // A name another chair already has.
  class NameError : public std::runtime_error {
   public:
    static NameError taken(const std::string& name) { return NameError(name); }
    const std::string& name() const { return name_; }

   private:
    explicit NameError(const std::string& name)
        : std::runtime_error("Another Oskavel is already called \u201C" + name + "\u201D."),
          name_(name) {}
    std::string name_;
  };

  // One pair found in imported text.
  struct Parsed {
    std::optional<std::string> serial;  // upper case; none when no serial came before
    OskavelKeys keys;
    bool operator==(const Parsed&) const = default;
  };

  // Loads at once. No backend: a JSONFileSecrets on "keys.json" in the directory.
  explicit KeyStore(const std::filesystem::path& directory,
                    std::shared_ptr<KeySecrets> secrets = nullptr,
                    std::vector<std::filesystem::path> migrateFrom = {});

  // The data directory: $XDG_DATA_HOME/Oskavel, else ~/.local/share/Oskavel. When it
  // does not exist but the older "Varnel Chair" beside it does, that folder is copied
  // to the new name first (a failed copy is ignored).
  static std::filesystem::path defaultDirectory();

  const std::filesystem::path& url() const { return url_; }
  const std::shared_ptr<KeySecrets>& secrets() const { return secrets_; }
  const std::vector<std::filesystem::path>& migrateFrom() const { return migrateFrom_; }
  const std::map<std::string, OskavelKeys>& all() const { return all_; }
  const std::map<std::string, std::string>& names() const { return names_; }
  const std::set<std::string>& seen() const { return seen_; }

  // With a serial, its pair; without one, the only pair when exactly one is stored.
  std::optional<OskavelKeys> keys(const std::optional<std::string>& serial) const;
  // The first stored pair whose KEY1 decrypts the strong frame into a pose.
  std::optional<std::pair<std::string, OskavelKeys>> match(std::span<const uint8_t> frame) const;
  std::optional<std::string> name(const std::string& serial) const;
  // The name, or "Oskavel".
  std::string label(const std::string& serial) const;
  // The seen chairs ordered by label as a file browser orders names (case ignored,
  // numbers by value), equal labels by serial.
  std::vector<std::string> serials() const;
  // Whether a chair other than `except` has this name (trimmed, case ignored).
  bool nameTaken(const std::string& name, const std::string& except) const;

  static bool isDefaultName(std::string_view name);
  static bool same(const OskavelKeys& a, const OskavelKeys& b);

  // From now on changes write nothing themselves: what they leave to write is handed
  // out by `takeWrites`. Changes then fail only for reasons of their own (a name taken).
  void deferWrites();
  // The writes the deferred changes so far left to do, in one batch (each file once).
  KeyStoreWrites takeWrites();
  // Writes whatever deferred changes left, ignoring failures.
  ~KeyStore();
  KeyStore(const KeyStore&) = delete;
  KeyStore& operator=(const KeyStore&) = delete;

  void markSeen(const std::string& serial);
  void save(const OskavelKeys& keys, const std::string& serial, bool listed);
  // Blank or none: the lowest free default name. Throws NameError when taken.
  void setName(const std::optional<std::string>& name, const std::string& serial);
  void remove(const std::string& serial);

  // The pairs in a pasted text: the key file's JSON form, else serials and keys found
  // anywhere in free text.
  static std::vector<Parsed> parse(std::string_view text);

  static std::string upper(std::string_view text);

 private:
  void load();
  void migrate();
  std::string nextDefaultName() const;
  void writeNames();
  void writeSeen();
  void storeSecret(const OskavelKeys& keys, const std::string& serial);
  void removeSecret(const std::string& serial);

  std::filesystem::path url_;
  std::filesystem::path namesURL_;
  std::filesystem::path seenURL_;
  std::shared_ptr<KeySecrets> secrets_;
  std::vector<std::filesystem::path> migrateFrom_;
  std::map<std::string, OskavelKeys> all_;
  std::map<std::string, std::string> names_;
  std::set<std::string> seen_;

  bool deferring_ = false;
  std::vector<KeySecrets::Change> pendingChanges_;
  bool namesPending_ = false;
  bool seenPending_ = false;
  std::shared_ptr<KeyStoreWrites::Turns> turns_ = std::make_shared<KeyStoreWrites::Turns>();
};

}  // namespace oskavel

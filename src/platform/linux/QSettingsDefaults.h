#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Defaults.h"

class QSettings;

namespace oskavel {

// The preferences in an INI file, by default "Oskavel.ini" in the configuration
// directory ($XDG_CONFIG_HOME/Oskavel). INI holds only text, so every value is
// written with its kind in front ("int:3", "list:[...]") and read back as the same
// kind; a value without a known kind (edited by hand) reads as text. Every change is
// written to the file at once. Safe to use from any thread.
class QSettingsDefaults : public Defaults {
 public:
  QSettingsDefaults();
  explicit QSettingsDefaults(const std::filesystem::path& file);
  ~QSettingsDefaults() override;

  std::optional<PrefValue> object(const std::string& key) const override;
  void set(const std::string& key, const PrefValue& value) override;
  void remove(const std::string& key) override;

  // The file the preferences live in.
  std::filesystem::path file() const;

  // The text a value is stored as, and the value a stored text reads as.
  static std::string encode(const PrefValue& value);
  static PrefValue decode(const std::string& text);

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<QSettings> settings_;
};

}  // namespace oskavel

#pragma once

#include <filesystem>

namespace oskavel {

// Where Oskavel keeps its files on this computer.
struct Paths {
  // The user's XDG base folders: $XDG_DATA_HOME, else ~/.local/share; $XDG_CONFIG_HOME,
  // else ~/.config (a relative value counts as unset).
  static std::filesystem::path dataHome();
  static std::filesystem::path configHome();

  // $XDG_DATA_HOME/Oskavel, else ~/.local/share/Oskavel.
  static std::filesystem::path dataDirectory();
  // The older data folder, "Varnel Chair", beside the data directory.
  static std::filesystem::path legacyDataDirectory();
  // $XDG_STATE_HOME/Oskavel, else ~/.local/state/Oskavel (the Wi-Fi set-up logs).
  static std::filesystem::path logDirectory();
  // $XDG_CONFIG_HOME/Oskavel, else ~/.config/Oskavel (the preferences).
  static std::filesystem::path configDirectory();
};

}  // namespace oskavel

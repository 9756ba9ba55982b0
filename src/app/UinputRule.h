#pragma once

#include <filesystem>
#include <string>

namespace oskavel {

// The udev rule and the module entry that let the seated user open /dev/uinput, as the
// Accessibility alert names them: the copies installed with Oskavel (below the prefix,
// beside the application folder), or, for a build run from its build folder, the
// source tree's.
struct UinputRule {
  static constexpr const char* ruleName = "60-oskavel-uinput.rules";
  static constexpr const char* moduleName = "oskavel-uinput.conf";

  // Where the two files are, relative to the folder the program runs from.
  struct Layout {
    std::filesystem::path installedRules, installedModules, sourceTree;
    // This build's: the install's layout, and its source tree from its build folder.
    static Layout built();
  };

  std::filesystem::path rule;
  std::filesystem::path module;

  // For a program in `programFolder`: the installed copies where they are, else the
  // source tree's where they are, else the installed copies' places (the place to look
  // first).
  static UinputRule locate(const std::filesystem::path& programFolder,
                           const Layout& layout = Layout::built());
  // The installed copies of an install into /usr/local, where none was located.
  static UinputRule standard();

  // The three lines of shell that copy both into the system's folders and load them.
  std::string commands() const;

  bool operator==(const UinputRule&) const = default;
};

}  // namespace oskavel

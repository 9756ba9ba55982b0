#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/UrlSchemeRegistry.h"

namespace oskavel {

// The XDG base folders that the desktop's MIME associations are read from.
struct XdgDirs {
  std::filesystem::path configHome;
  std::vector<std::filesystem::path> configDirs;
  std::filesystem::path dataHome;
  std::vector<std::filesystem::path> dataDirs;
  // XDG_CURRENT_DESKTOP's names, lower case: "gnome" reads "gnome-mimeapps.list" first.
  std::vector<std::string> desktops;

  // From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and
  // XDG_CURRENT_DESKTOP, with the defaults the base-directory rules give.
  static XdgDirs fromEnvironment();
};

// Which desktop entry opens "x-scheme-handler/<scheme>" links, worked out from the
// files that xdg-open, GIO and KDE read (the freedesktop MIME-apps rules): the first
// installed default of the mimeapps.list files, else their added associations, else
// the desktop database (mimeinfo.cache), else our own entry when it declares the
// scheme. The scheme counts as ours when that entry is `desktopId`.
class XdgSchemeRegistry : public UrlSchemeRegistry {
 public:
  explicit XdgSchemeRegistry(std::string desktopId, XdgDirs dirs = XdgDirs::fromEnvironment());

  bool isRegistered(const std::string& scheme) override;
  // The desktop entry's id ("ch.oskavel.Oskavel.desktop"), or none.
  std::optional<std::string> handler(const std::string& scheme) const;

 private:
  std::vector<std::filesystem::path> mimeappsLists() const;
  std::vector<std::filesystem::path> applicationDirs() const;
  bool installed(const std::string& id) const;

  std::string desktopId_;
  XdgDirs dirs_;
};

}  // namespace oskavel

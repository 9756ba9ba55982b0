/*
 * Finds the desktop entry that handles a URL scheme by reading the association files directly,
 * without starting another program. The folders come from the environment once, while the files
 * are read again on each lookup, so changes on disk show up in the next call. A lookup goes
 * through sources of falling priority and returns the first id that is installed. Folder order
 * carries that priority throughout, with the user's own folders ahead of the system's.
 */
#include "platform/linux/XdgSchemeRegistry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/Paths.h"

namespace oskavel {

namespace {

namespace fs = std::filesystem;

// An INI-style file as groups of keys; a key seen twice keeps its first value.
using KeyFile = std::map<std::string, std::map<std::string, std::string>>;

// The carriage return is trimmed too, so files with Windows line ends read the same. Blank text
// returns early because `substr` would throw on a start of npos.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A file that can't be opened gives no groups, so callers needn't check that it exists.
KeyFile readKeyFile(const fs::path& path) {
  KeyFile groups;
  std::ifstream in(path);
  std::string line;
  std::string group;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[' && line.back() == ']') {
      group = line.substr(1, line.size() - 2);
      continue;
    }
    const auto eq = line.find('=');
    // Keys before the first group header belong to no group and are dropped.
    if (eq == std::string::npos || group.empty()) {
      continue;
    }
    // The split is at the first "=", so later ones stay in the value. `emplace` leaves an existing
    // key alone, which is what keeps the first value.
    groups[group].emplace(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
  }
  return groups;
}

std::vector<std::string> listOf(const KeyFile& file, const std::string& group,
                                const std::string& key) {
  std::vector<std::string> items;
  const auto g = file.find(group);
  if (g == file.end()) {
    return items;
  }
  const auto k = g->second.find(key);
  if (k == g->second.end()) {
    return items;
  }
  std::stringstream values(k->second);
  std::string item;
  // "a.desktop;b.desktop;" gives two items: the closing semicolon adds none, and blank items are
  // skipped.
  while (std::getline(values, item, ';')) {
    if (!trim(item).empty()) {
      items.push_back(trim(item));
    }
  }
  return items;
}

// Relative entries are invalid and skipped, as the base-directory rules say.
std::vector<fs::path> envPaths(const char* name, const std::vector<fs::path>& fallback) {
  const char* value = std::getenv(name);
  // Unset and empty both mean the fallback. A variable that holds just relative entries gives an
  // empty list instead.
  if (!value || !*value) {
    return fallback;
  }
  std::vector<fs::path> paths;
  std::stringstream parts(value);
  std::string part;
  while (std::getline(parts, part, ':')) {
    if (!part.empty() && fs::path(part).is_absolute()) {
      paths.emplace_back(part);
    }
  }
  return paths;
}

}  // namespace

XdgDirs XdgDirs::fromEnvironment() {
  XdgDirs dirs;
  dirs.configHome = Paths::configHome();
  dirs.configDirs = envPaths("XDG_CONFIG_DIRS", {"/etc/xdg"});
  dirs.dataHome = Paths::dataHome();
  dirs.dataDirs = envPaths("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  if (const char* desktop = std::getenv("XDG_CURRENT_DESKTOP")) {
    std::stringstream names(desktop);
    std::string name;
    // The order is kept, as it decides which desktop's list is read first: "ubuntu:GNOME" becomes
    // "ubuntu", then "gnome".
    while (std::getline(names, name, ':')) {
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (!name.empty()) {
        dirs.desktops.push_back(name);
      }
    }
  }
  return dirs;
}

XdgSchemeRegistry::XdgSchemeRegistry(std::string desktopId, XdgDirs dirs)
    : desktopId_(std::move(desktopId)), dirs_(std::move(dirs)) {}

bool XdgSchemeRegistry::isRegistered(const std::string& scheme) {
  return handler(scheme) == desktopId_;
}

std::vector<fs::path> XdgSchemeRegistry::applicationDirs() const {
  std::vector<fs::path> folders{dirs_.dataHome / "applications"};
  for (const auto& dir : dirs_.dataDirs) {
    folders.push_back(dir / "applications");
  }
  return folders;
}

// Highest priority first: the config folders, then the applications folders. Within a folder the
// desktops' own lists precede the general one, so with "gnome" the config home gives
// "gnome-mimeapps.list", then "mimeapps.list".
std::vector<fs::path> XdgSchemeRegistry::mimeappsLists() const {
  std::vector<fs::path> folders{dirs_.configHome};
  folders.insert(folders.end(), dirs_.configDirs.begin(), dirs_.configDirs.end());
  const auto applications = applicationDirs();
  folders.insert(folders.end(), applications.begin(), applications.end());
  std::vector<fs::path> lists;
  for (const auto& folder : folders) {
    for (const auto& desktop : dirs_.desktops) {
      lists.push_back(folder / (desktop + "-mimeapps.list"));
    }
    lists.push_back(folder / "mimeapps.list");
  }
  return lists;
}

bool XdgSchemeRegistry::installed(const std::string& id) const {
  // An id is a plain file name within an applications folder; a slash would let it point
  // elsewhere.
  if (id.find('/') != std::string::npos || id.empty()) {
    return false;
  }
  for (const auto& folder : applicationDirs()) {
    const fs::path entry = folder / id;
    std::error_code error;
    if (fs::is_regular_file(entry, error)) {
      // The first folder that has the file decides, even against it: a user's copy with
      // Hidden=true makes the id count as not installed although a system folder has it too. A
      // missing group or key reads as empty, hence not hidden.
      return readKeyFile(entry)["Desktop Entry"]["Hidden"] != "true";
    }
  }
  return false;
}

std::optional<std::string> XdgSchemeRegistry::handler(const std::string& scheme) const {
  const std::string type = "x-scheme-handler/" + scheme;
  // All lists are read up front because the passes below go over them up to three times.
  std::vector<KeyFile> lists;
  for (const auto& path : mimeappsLists()) {
    lists.push_back(readKeyFile(path));
  }
  // The first installed default wins.
  for (const auto& list : lists) {
    for (const auto& id : listOf(list, "Default Applications", type)) {
      if (installed(id)) {
        return id;
      }
    }
  }
  // Removals are gathered from all lists before any association is tried, so one in a low-priority
  // list also blocks an id added in a higher one. The defaults above are not subject to them.
  std::set<std::string> removed;
  for (const auto& list : lists) {
    for (const auto& id : listOf(list, "Removed Associations", type)) {
      removed.insert(id);
    }
  }
  const auto usable = [&](const std::string& id) { return !removed.count(id) && installed(id); };
  for (const auto& list : lists) {
    for (const auto& id : listOf(list, "Added Associations", type)) {
      if (usable(id)) {
        return id;
      }
    }
  }
  for (const auto& folder : applicationDirs()) {
    for (const auto& id : listOf(readKeyFile(folder / "mimeinfo.cache"), "MIME Cache", type)) {
      if (usable(id)) {
        return id;
      }
    }
  }
  // No desktop database yet: GIO and KDE read the entries themselves.
  for (const auto& folder : applicationDirs()) {
    // Just our own id is looked up here, so another application that declares the scheme is not
    // found this way.
    const fs::path entry = folder / desktopId_;
    std::error_code error;
    if (fs::is_regular_file(entry, error)) {
      const auto types = listOf(readKeyFile(entry), "Desktop Entry", "MimeType");
      if (std::find(types.begin(), types.end(), type) != types.end() && usable(desktopId_)) {
        return desktopId_;
      }
      break;  // the first entry of an id hides the others
    }
  }
  return std::nullopt;
}

}  // namespace oskavel

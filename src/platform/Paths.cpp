/*
 * Works out the user's folders from the environment on every call; it only builds paths and
 * creates no folder.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace oskavel {

namespace {

std::filesystem::path home() {
  if (const char* value = std::getenv("HOME"); value && *value) {
    return value;
  }
  // The password database stands in when HOME is unset or empty; getpwuid() returns null when the
  // user has no entry.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
    return entry->pw_dir;
  }
  return "/tmp";
}

// An XDG base directory: the variable when it holds an absolute path, else the fallback.
std::filesystem::path xdg(const char* variable, const char* fallback) {
  // An empty value fails this test too, its first character being the terminator. With
  // HOME=/home/a, XDG_DATA_HOME=data gives /home/a/.local/share.
  if (const char* value = std::getenv(variable); value && value[0] == '/') {
    return value;
  }
  return home() / fallback;
}

}  // namespace

std::filesystem::path Paths::dataHome() {
  return xdg("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path Paths::configHome() {
  return xdg("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path Paths::dataDirectory() {
  return dataHome() / "Oskavel";
}

std::filesystem::path Paths::legacyDataDirectory() {
  return dataHome() / "Varnel Chair";
}

std::filesystem::path Paths::logDirectory() {
  return xdg("XDG_STATE_HOME", ".local/state") / "Oskavel";
}

std::filesystem::path Paths::configDirectory() {
  return configHome() / "Oskavel";
}

}  // namespace oskavel

#include "chair/keyserver/MacInfo.h"

#include <QSysInfo>
#include <QUuid>
#include <fstream>
#include <optional>
#include <sstream>

#include "chair/keyserver/KeyServerConfig.h"
#include "platform/Defaults.h"
#include "settings/Preferences.h"

namespace oskavel {

namespace {

// None means the file could not be opened; an empty file gives an empty text.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string trimmed(const std::string& text) {
  const char* space = " \t\r\n";
  auto begin = text.find_first_not_of(space);
  // Blank text has to leave here, since substr throws when it is given npos as its start.
  if (begin == std::string::npos) {
    return {};
  }
  return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

// One value of os-release: quotes removed, backslash escapes of double quotes undone.
std::string unquoted(std::string value) {
  // The size check keeps a lone quote from counting as both its own opening and closing quote.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    char quote = value.front();
    value = value.substr(1, value.size() - 2);
    if (quote == '"') {
      std::string plain;
      for (std::size_t i = 0; i < value.size(); ++i) {
        // The character after a backslash is taken as it stands, so an escaped backslash gives one
        // backslash. A backslash at the very end has nothing to escape and stays.
        if (value[i] == '\\' && i + 1 < value.size()) {
          ++i;
        }
        plain += value[i];
      }
      value = plain;
    }
  }
  return value;
}

std::map<std::string, std::string> osReleaseFields(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    auto equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string::npos) {
      continue;
    }
    // Splitting at the first equals sign leaves later ones in the value: A=b=c gives "b=c". When a
    // name comes twice, the last line wins.
    fields[line.substr(0, equals)] = unquoted(trimmed(line.substr(equals + 1)));
  }
  return fields;
}

}  // namespace

MacInfo::MacInfo(Defaults& defaults) : MacInfo(defaults, Sources{}) {}

MacInfo::MacInfo(Defaults& defaults, Sources sources)
    : sources_(std::move(sources)), installID_(settledInstallID(defaults)) {}

std::string MacInfo::appVersion() {
  std::string version = OSKAVEL_APP_VERSION;
  // Keeps the User-Agent that KeyServer builds from ending in a bare slash.
  return version.empty() ? "0" : version;
}

// ID=debian with VERSION_ID="12" gives "Linux debian 12 x86_64" in an x86_64 build; empty input
// gives "Linux linux x86_64".
std::string MacInfo::osText(const std::string& osRelease) {
  auto fields = osReleaseFields(osRelease);
  std::string text = "Linux ";
  auto id = fields.find("ID");
  text += (id != fields.end() && !id->second.empty()) ? id->second : "linux";
  if (auto version = fields.find("VERSION_ID");
      version != fields.end() && !version->second.empty()) {
    text += " " + version->second;
  }
  return text + " " + QSysInfo::buildCpuArchitecture().toStdString();
}

std::string MacInfo::osVersion() const {
  // The first path that opens decides alone, even if it lacks some fields; files are not merged.
  for (const auto& path : sources_.osRelease) {
    if (auto contents = readFile(path)) {
      return osText(*contents);
    }
  }
  return osText({});
}

std::string MacInfo::model() const {
  auto contents = readFile(sources_.productName);
  // Trimming comes before the loop below, which would otherwise turn a closing newline into a
  // trailing space.
  std::string name = contents ? trimmed(*contents) : std::string();
  // It goes into a header line: no control characters.
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      c = ' ';
    }
  }
  return name.empty() ? "unknown" : name;
}

std::string MacInfo::settledInstallID(Defaults& defaults) {
  if (auto stored = Preferences::keyServerInstallID.read(defaults)) {
    return *stored;
  }
  std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
  Preferences::keyServerInstallID.write(defaults, id);
  return id;
}

std::map<std::string, std::string> MacInfo::headers() const {
  return {{"X-Oskavel-OS", osVersion()},
          {"X-Oskavel-Model", model()},
          {"X-Oskavel-Install", installID()}};
}

}  // namespace oskavel

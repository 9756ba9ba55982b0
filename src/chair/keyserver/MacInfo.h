#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace oskavel {

class Defaults;

// The facts about this computer that go with every key-server request: the
// application version, the OS text, the hardware model and the install identifier
// (kept in the preferences). The OS and model are read anew each time; the install
// identifier is settled when the object is made, so reads on several threads never
// race to create it. Safe from any thread.
class MacInfo {
 public:
  // Where the OS and hardware facts are read from.
  struct Sources {
    std::vector<std::filesystem::path> osRelease{"/etc/os-release", "/usr/lib/os-release"};
    std::filesystem::path productName{"/sys/class/dmi/id/product_name"};
  };

  explicit MacInfo(Defaults& defaults);
  MacInfo(Defaults& defaults, Sources sources);

  // The application's version, "0" when the build has none.
  static std::string appVersion();
  // "Linux", the distribution's ID and VERSION_ID from os-release, and the
  // processor of this build: "Linux debian 12 x86_64".
  std::string osVersion() const;
  // The hardware model (DMI product name), "unknown" when it cannot be read.
  std::string model() const;
  // The preference "keyServerInstallID"; made (a random UUID in lower case) and
  // stored when the object is made and the preference is missing or empty.
  const std::string& installID() const { return installID_; }
  // "X-Oskavel-OS", "X-Oskavel-Model" and "X-Oskavel-Install".
  std::map<std::string, std::string> headers() const;

  // The OS text for the contents of an os-release file (empty when there is none).
  static std::string osText(const std::string& osRelease);

 private:
  static std::string settledInstallID(Defaults& defaults);

  Sources sources_;
  std::string installID_;
};

}  // namespace oskavel

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace oskavel {

// The local secret that salts the network fingerprints: 32 random bytes kept in the
// data directory (mode 0600) and never sent anywhere. Without it, anyone holding the
// uploads could hash the common routers and DNS servers and tell the networks apart
// by address; with it, a fingerprint means something only on this computer.
class NetworkSalt {
 public:
  static constexpr std::size_t size = 32;
  static constexpr const char* fileName = "network-salt";

  explicit NetworkSalt(std::filesystem::path file) : file_(std::move(file)) {}

  // The secret as 64 lower-case hex digits: read from the file, or made and stored
  // there when the file is missing. A file that is not a secret of the right size is
  // moved aside and replaced. None when no secret can be kept on disk (a secret that
  // changed with every start would make every network look new); the next call tries
  // again.
  std::optional<std::string> text();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::optional<std::string> made();

  std::filesystem::path file_;
  std::optional<std::string> text_;
};

}  // namespace oskavel

#pragma once

#include <sys/stat.h>

#include <map>
#include <stdexcept>
#include <string>

#include "chair/keys/KeySecrets.h"
#include "chair/protocol/OskavelKeys.h"
#include "platform/DataFile.h"

namespace oskavel {

// A key backend in memory that can be told to fail, and counts its writes.
class MemorySecrets : public KeySecrets {
 public:
  std::map<std::string, OskavelKeys> pairs;
  bool failLoad = false;
  bool failWrites = false;
  int writes = 0;

  std::map<std::string, OskavelKeys> loadAll() override {
    if (failLoad) {
      throw std::runtime_error("load failed");
    }
    return pairs;
  }
  void set(const OskavelKeys& keys, const std::string& serial) override {
    if (failWrites) {
      throw std::runtime_error("set failed");
    }
    ++writes;
    pairs[serial] = keys;
  }
  void remove(const std::string& serial) override {
    if (failWrites) {
      throw std::runtime_error("remove failed");
    }
    ++writes;
    pairs.erase(serial);
  }
};

// Key pairs that differ: the n-th pair's KEY1 and KEY2 are filled with n.
inline OskavelKeys pairNumber(int n) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", n);
  std::string key1;
  std::string key2;
  for (int k = 0; k < 16; ++k) {
    key1 += digits;
    key2 += (k == 0 ? "ff" : digits);
  }
  return {key1, key2};
}

inline mode_t fileMode(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return 0;
  }
  return info.st_mode & 07777;
}

inline std::string fileText(const std::filesystem::path& path) {
  return DataFile::read(path).value_or("<missing>");
}

}  // namespace oskavel

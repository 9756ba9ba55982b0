/*
 * Keeps the path of one binary behind a mutex, where a later request replaces an earlier one, and
 * finally hands the process over to it with execv.
 */
#include "app/update/Relaunch.h"

#include <unistd.h>

#include <mutex>
#include <string>

namespace oskavel {

namespace {

std::mutex mutex;
std::optional<std::filesystem::path>& pending() {
  static std::optional<std::filesystem::path> binary;
  return binary;
}

}  // namespace

void Relaunch::request(const std::filesystem::path& binary) {
  std::lock_guard lock(mutex);
  pending() = binary;
}

std::optional<std::filesystem::path> Relaunch::requested() {
  std::lock_guard lock(mutex);
  return pending();
}

void Relaunch::execIfRequested() {
  const auto binary = requested();
  if (!binary) {
    return;
  }
  // A named copy, since argv needs writable characters that last until the exec.
  std::string path = binary->string();
  char* arguments[] = {path.data(), nullptr};
  ::execv(path.c_str(), arguments);
}

}  // namespace oskavel

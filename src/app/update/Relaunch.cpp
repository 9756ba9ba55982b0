#include "app/update/Relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/update/AppFolder.h"
#include "app/update/FolderSwap.h"

namespace oskavel {

namespace {

std::mutex mutex;
std::optional<Relaunch::Plan>& pending() {
  static std::optional<Relaunch::Plan> plan;
  return plan;
}

// Returns only when the binary could not be started, with errno set.
void exec(const std::filesystem::path& binary, const std::vector<std::string>& arguments) {
  std::string program = binary.string();
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv{program.data()};
  for (auto& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
}

}  // namespace

void Relaunch::request(Plan plan) {
  std::lock_guard lock(mutex);
  pending() = std::move(plan);
}

std::optional<Relaunch::Plan> Relaunch::requested() {
  std::lock_guard lock(mutex);
  return pending();
}

bool Relaunch::execIfRequested() {
  const auto plan = requested();
  if (!plan) {
    return true;
  }
  const std::filesystem::path binary = plan->folder / AppFolder::binaryName;
  exec(binary, plan->arguments);
  const std::string reason = std::strerror(errno);

  // The new copy cannot start: the old one goes back in its place (the new one to the
  // side, where the next start removes it) and starts instead.
  const std::string swapError = FolderSwap::swap(plan->previous, plan->folder);
  if (!swapError.empty()) {
    std::fprintf(stderr,
                 "oskavel: Oskavel %s could not be started (%s), and the previous copy could "
                 "not be put back (%s); it is in %s\n",
                 plan->version.c_str(), reason.c_str(), swapError.c_str(), plan->previous.c_str());
    return false;
  }
  ::setenv(failureVariable, (plan->version + '\n' + reason).c_str(), 1);
  exec(binary, plan->arguments);
  std::fprintf(stderr,
               "oskavel: Oskavel %s could not be started (%s); the previous copy is back in "
               "place but could not be started either (%s)\n",
               plan->version.c_str(), reason.c_str(), std::strerror(errno));
  return false;
}

std::optional<Relaunch::Failure> Relaunch::takeFailure() {
  const char* value = std::getenv(failureVariable);
  if (!value) {
    return std::nullopt;
  }
  const std::string text(value);
  ::unsetenv(failureVariable);
  const auto newline = text.find('\n');
  if (newline == std::string::npos) {
    return Failure{text, {}};
  }
  return Failure{text.substr(0, newline), text.substr(newline + 1)};
}

}  // namespace oskavel

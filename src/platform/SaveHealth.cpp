#include "platform/SaveHealth.h"

#include <system_error>

namespace oskavel {

namespace {

// The short reason an exception gives for a failed save ("No space left on device").
std::string reason(const std::exception& error) {
  // The what() of a system_error can carry context besides the system's message; the code's
  // message is the bare reason.
  if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
    return system->code().message();
  }
  return error.what();
}

}  // namespace

SaveHealth::SaveHealth(std::filesystem::path file, LogService service)
    : file_(std::move(file)), service_(service) {}

void SaveHealth::setConsole(Console console) {
  std::lock_guard lock(lock_);
  console_ = std::move(console);
}

void SaveHealth::succeeded() {
  std::lock_guard lock(lock_);
  problem_.reset();
}

void SaveHealth::failed(const std::exception& error) {
  const std::string line = "Oskavel could not save " + file_.string() + ": " + error.what();
  // Copied under the lock but called after its release, so a console that calls back into this
  // object does not deadlock.
  Console console;
  {
    std::lock_guard lock(lock_);
    problem_ = reason(error);
    console = console_;
  }
  if (console) {
    console(line);
  } else {
    Log::warning(service_, line);
  }
}

void SaveHealth::setOnKeptAside(std::function<void()> onKeptAside) {
  std::lock_guard lock(lock_);
  onKeptAside_ = std::move(onKeptAside);
}

void SaveHealth::keptAside(const std::filesystem::path& aside) {
  std::function<void()> tell;
  {
    std::lock_guard lock(lock_);
    keptAside_ = aside;
    tell = onKeptAside_;
  }
  if (tell) {
    tell();
  }
}

std::optional<std::string> SaveHealth::problem() const {
  std::lock_guard lock(lock_);
  return problem_;
}

std::optional<std::filesystem::path> SaveHealth::takeKeptAside() {
  std::lock_guard lock(lock_);
  auto aside = std::move(keptAside_);
  // A moved-from optional still holds a value, so without this reset the next call would return an
  // emptied path.
  keptAside_.reset();
  return aside;
}

}  // namespace oskavel

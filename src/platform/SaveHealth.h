#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace oskavel {

// How the saves of one data file are going, for the status menu and the log: the
// reason while saves fail (a line in the log for each failure), and where a file that
// could not be read was kept. Any thread may report and ask.
class SaveHealth {
 public:
  using Console = std::function<void(const std::string& line)>;

  // Its lines go to the log of `service`.
  explicit SaveHealth(std::filesystem::path file, LogService service = LogService::app);

  // Where the log lines go instead (tests).
  void setConsole(Console console);
  // Told, on the saving thread, each time a file was kept aside (none: nobody is).
  void setOnKeptAside(std::function<void()> onKeptAside);

  void succeeded();
  void failed(const std::exception& error);
  void keptAside(const std::filesystem::path& aside);

  // Why saving fails ("No space left on device"); none once a save succeeds.
  std::optional<std::string> problem() const;
  // Where the unreadable file was moved, handed out once.
  std::optional<std::filesystem::path> takeKeptAside();

 private:
  const std::filesystem::path file_;
  const LogService service_;
  mutable std::mutex lock_;
  Console console_;
  std::function<void()> onKeptAside_;
  std::optional<std::string> problem_;
  std::optional<std::filesystem::path> keptAside_;
};

}  // namespace oskavel

#pragma once

#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "chair/wifi/WifiSetupState.h"

namespace oskavel {

// The log of the chair's Wi-Fi runs: the current run's lines (at most 200, the
// password masked, seconds since the run's start in front), the saved text of the
// last set-up, and the files "wifi-setup.log" and "wifi-check.log". The text is
// built under the controller's lock; the file is written after the lock is released.
class WifiLog {
 public:
  static constexpr size_t maxLines = 200;

  // A new run starting at `now` (seconds on the controller's clock).
  void start(double now);
  // Appends "%6.1f s  " and the line with every occurrence of the password replaced
  // by six bullets; the oldest line goes once 200 are held.
  void add(std::string_view line, double now, std::string_view password);
  const std::deque<std::string>& lines() const { return lines_; }

  // The saved file's text for the run that just ended, `utc` its end. A set-up
  // run's text is also kept as the last set-up log.
  std::string finish(bool setupRun, const WifiSetupState& state, std::time_t utc);
  // The lines joined with line feeds; after a check or turn-off that followed a
  // set-up, "Last setup:", that set-up's text, then "Last check:" and the lines.
  std::string transcript(bool lastRunWasSetup) const;

  static std::string fileName(bool setupRun);
  // Writes the text atomically to the run's file in `folder` (created 0700), the file
  // with mode 0600 since it may name the network; failures are ignored.
  static void write(const std::filesystem::path& folder, bool setupRun, const std::string& text);

 private:
  std::string joined() const;

  std::deque<std::string> lines_;
  double start_ = 0;
  std::string setupLog_;
};

}  // namespace oskavel

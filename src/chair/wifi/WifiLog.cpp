/*
 * Collects the lines of one run in memory and turns them into file text and a transcript. start()
 * sets the zero point that add() subtracts, finish() builds the text when a run ends, and write()
 * puts a text on disk without touching the object. The last set-up's text outlives start(), so a
 * later check can still show it.
 */
#include "chair/wifi/WifiLog.h"

#include <cstdio>
#include <system_error>

#include "chair/wifi/WifiText.h"
#include "platform/DataFile.h"

namespace oskavel {

void WifiLog::start(double now) {
  lines_.clear();
  start_ = now;
}

void WifiLog::add(std::string_view line, double now, std::string_view password) {
  char prefix[32];
  // A line added 12.5 s into the run gets "  12.5 s  " in front.
  std::snprintf(prefix, sizeof prefix, "%6.1f s  ", now - start_);
  if (lines_.size() >= maxLines) {
    lines_.pop_front();
  }
  // Masked before it is stored, so joined() and finish() build their text from masked lines.
  lines_.push_back(prefix + WifiText::masked(std::string(line), password));
}

std::string WifiLog::joined() const {
  std::string text;
  for (const auto& line : lines_) {
    if (!text.empty()) {
      text += '\n';
    }
    text += line;
  }
  return text;
}

std::string WifiLog::finish(bool setupRun, const WifiSetupState& state, std::time_t utc) {
  std::tm parts{};
  ::gmtime_r(&utc, &parts);
  char date[40];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S +0000", &parts);
  std::string text = std::string("Oskavel Wi-Fi ") + (setupRun ? "setup" : "check") + ", " + date +
                     "\nresult: " + state.logText() + "\n\n" + joined() + "\n";
  if (setupRun) {
    setupLog_ = text;
  }
  return text;
}

std::string WifiLog::transcript(bool lastRunWasSetup) const {
  if (!lastRunWasSetup && !setupLog_.empty()) {
    return "Last setup:\n" + setupLog_ + "\n\nLast check:\n" + joined();
  }
  return joined();
}

std::string WifiLog::fileName(bool setupRun) {
  return setupRun ? "wifi-setup.log" : "wifi-check.log";
}

void WifiLog::write(const std::filesystem::path& folder, bool setupRun, const std::string& text) {
  try {
    // Only system errors are swallowed here; other exceptions reach the caller.
    DataFile::writeAtomically(folder / fileName(setupRun), text, 0600);
  } catch (const std::system_error&) {
    // A log that cannot be written is not worth failing the set-up for.
  }
}

}  // namespace oskavel

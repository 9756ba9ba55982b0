#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/Bytes.h"
#include "base/RandomBytes.h"

namespace oskavel {

// What the dialogue needs to know of the chair at each call.
struct IdentifyFacts {
  std::optional<Bytes> k1, k2;        // the chair's keys as the parser holds them
  std::optional<std::string> serial;  // the connected chair's, once it has named itself
  bool fresh = false;                 // it is named, its frames flow and no Wi-Fi script waits
};

// The identify dialogue: the chair's firmware version read through its command line
// over USB. ">" until the chair enters command mode, ">identify" for the firmware
// line, ">exit"; each step waits `stepWait` for its answer, and a step unanswered in
// time ends the dialogue with an exit. All its commands are encrypted under the
// chair's keys, so it runs only for a chair whose keys are known. It has no lock: the
// device controller calls it with its own lock held, from the reader loop (`drive`
// each pass of a USB link, `reply` for each info line the Wi-Fi set-up did not take)
// and from the main thread. It hands out the bytes to write.
class IdentifyDialogue {
 public:
  static constexpr double stepWait = 3.0;

  enum class Phase {
    notStarted,
    entering,     // ">" written, waiting for command mode
    identifying,  // ">identify" written, waiting for the firmware line
    finished,     // the firmware line read and ">exit" written (or nothing to ask)
    gaveUp,       // ">exit" written after a step timed out
  };

  struct Reply {
    std::optional<Bytes> write;  // the answer to the line, written at once
    bool versionChanged = false;
  };

  // `random` (which must outlive the dialogue) gives the commands' IVs. A command it
  // cannot make is not sent and the dialogue goes on as if it had been lost on the
  // way: its step times out.
  explicit IdentifyDialogue(const RandomSource& random = RandomSource::system())
      : random_(&random) {}

  // A new link: not started, no version known.
  void linkUp();
  // A chair whose version is known without asking it (the demo chair).
  void known(std::string version);
  // Asks again on the next pass that allows it.
  void refresh();

  // Once per reader pass of a USB link: the command that starts the dialogue, or the
  // exit of one whose step timed out; written once the lock is released.
  std::optional<Bytes> drive(const IdentifyFacts& facts, double now);
  // For each info line. A firmware line is taken in any phase, also one the chair
  // prints by itself.
  Reply reply(const std::string& line, const IdentifyFacts& facts, double now);

  Phase phase() const { return phase_; }
  // The dialogue waits for the chair's answer: other exchanges on its command line
  // hold back.
  bool isWaiting() const;
  const std::optional<std::string>& version() const { return version_; }
  // The serial and version of a firmware line read since the last call, for the
  // caller to save once its lock is released.
  std::optional<std::pair<std::string, std::string>> takeVersionToSave();

  // The version in a line holding "Firmware" (any case), none when there is none.
  static std::optional<std::string> parseFirmware(const std::string& line);

 private:
  // Whether commands can be made for the chair: both its keys are there.
  static bool canCommand(const IdentifyFacts& facts) { return facts.k1 && facts.k2; }
  // The command under the chair's keys; none when the random source failed.
  std::optional<Bytes> command(const char* text, const IdentifyFacts& facts) const;

  const RandomSource* random_;
  Phase phase_ = Phase::notStarted;
  double deadline_ = 0;
  std::optional<std::string> version_;
  std::optional<std::pair<std::string, std::string>> toSave_;
};

}  // namespace oskavel

#pragma once

#include <cstddef>
#include <string>

#include "base/Bytes.h"
#include "support/chair/ChairEmulator.h"

namespace oskavel {

// A chair on a pseudo-terminal: the computer's side (the controller under test) opens
// `path()` as its serial port,
// the emulator sits on the other end. The terminal is raw from the start, so no
// byte is translated or echoed before the computer's side sets its own attributes.
//
// Nothing runs by itself: each `pump(now)` hands the emulator what the computer wrote,
// moves the emulator's clock to `now` and writes what the chair queued (keeping
// whatever the terminal cannot take yet for the next pump). Drive it from one thread.
class ChairPty {
 public:
  // Throws std::system_error when no pseudo-terminal can be opened.
  explicit ChairPty(ChairEmulator& chair);
  ~ChairPty();
  ChairPty(const ChairPty&) = delete;
  ChairPty& operator=(const ChairPty&) = delete;

  // The device path for the computer's side (for example /dev/pts/7).
  const std::string& path() const { return path_; }

  // Returns the number of bytes read from the computer in this pump.
  size_t pump(double now);

  // Pulls the cable: closes the chair's end, so the computer's reads end in a hang-up.
  void unplug();
  bool plugged() const { return master_ >= 0; }

 private:
  ChairEmulator& chair_;
  int master_ = -1;
  int slave_ = -1;  // held open so the terminal keeps its raw attributes between opens
  std::string path_;
  Bytes pending_;
};

}  // namespace oskavel

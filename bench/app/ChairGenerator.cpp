// The chair's side of the streaming measurement: a chair emulator on a
// pseudo-terminal, sitting still, writing plain pose frames at a steady rate until it
// is sent SIGTERM. Prints the terminal's path on its first line, so the measurement can
// hand it to the application as its only serial port; its own CPU time is the
// baseline the application's is set beside.
//
// With "sway" after the rate the chair sways slowly instead, inside the edges (it
// leans, turns and rotates its knees, but nothing scrolls): a user watching the
// Settings window's live view.
//
// Usage: bench_chair_generator [frames per second, default 100] [sway]
#include <pthread.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chair/link/PeriodicDeadline.h"
#include "support/chair/ChairEmulator.h"
#include "support/chair/ChairPty.h"

namespace {

volatile std::sig_atomic_t stopping = 0;

void stop(int) {
  stopping = 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace oskavel;
  double rate = argc > 1 ? std::atof(argv[1]) : 100.0;
  if (!(rate > 0)) {
    rate = 100.0;
  }
  std::signal(SIGTERM, stop);
  std::signal(SIGINT, stop);
  ChairEmulator::Config config;
  config.format = "plain";
  config.frameRate = rate;
  ChairEmulator chair(config);
  ChairPty pty(chair);
  std::printf("%s\n", pty.path().c_str());
  std::fflush(stdout);
  ::pthread_setname_np(::pthread_self(), "chair-generator");
  // A chair sitting still, a little off the neutral pose (nothing scrolls).
  chair.setPose({2, 1, 0, 2, -1, 0, 0});
  const bool sway = argc > 2 && std::strcmp(argv[2], "sway") == 0;
  PeriodicDeadline deadline(1 / rate);
  const double start = monotonicSeconds();
  while (!stopping) {
    deadline.sleepUntilNext();
    const double t = monotonicSeconds() - start;
    if (sway) {
      const double lean = 3 * std::sin(t * 1.5), knee = 2 * std::sin(t * 2.1);
      chair.setPose({2 + lean, 1 + knee, 0, 2 + lean, -1 + knee, 0, 4 * std::sin(t)});
    }
    pty.pump(t);
  }
  return 0;
}

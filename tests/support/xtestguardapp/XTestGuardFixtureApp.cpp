// Stands in for the application in the XTest guard's tests: with a display name it
// posts through a guarded XTest poster, holds W and the left button down, writes
// "ready" on descriptor 3 and waits to be killed; with "--xtest-guard DISPLAY" it is
// the guard, as the application is.
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <string_view>

#include "platform/linux/XTestGuard.h"
#include "platform/linux/XTestPoster.h"

using namespace oskavel;

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == XTestGuard::commandFlag) {
    return runXTestGuard(argv[2]);
  }
  if (argc != 2) {
    return 2;
  }
  std::unique_ptr<XTestPoster> poster =
      XTestPoster::open(X11Screen::open(argv[1]), XTestGuard::application());
  if (!poster || !poster->guarded()) {
    return 1;
  }
  poster->key(KEY_W, true);
  poster->key(KEY_A, true);
  poster->key(KEY_A, false);
  poster->button(PointerButton::left, true);
  constexpr std::string_view ready = "ready\n";
  if (::write(3, ready.data(), ready.size()) < 0) {
    return 1;
  }
  for (;;) {
    ::pause();
  }
}

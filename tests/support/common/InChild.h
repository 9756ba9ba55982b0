#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oskavel {

// Runs `body` in a child process and returns its exit status (-1 when it did not exit;
// 3 when `body` returned without exiting).
template <class Body>
int inChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(3);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace oskavel

#pragma once

#include <gtest/gtest.h>

namespace oskavel {

// Whether this is a CI run (CI=true, as .ci/run sets it), where scripts/install-deps
// has installed every program the tests start.
bool runsOnCI();

}  // namespace oskavel

// For a test that needs a program scripts/install-deps installs (Xvfb, dbus-daemon,
// gnome-keyring, at-spi2-core): when `available` is false it skips with `what`, or
// on CI fails, since there a missing program is a broken set-up, not a choice.
// Use it in the test body or SetUp, as GTEST_SKIP.
#define OSKAVEL_SKIP_UNLESS_INSTALLED(available, what)                                  \
  switch (0)                                                                            \
  case 0:                                                                               \
  default:                                                                              \
    if (available) {                                                                    \
    } else if (::oskavel::runsOnCI())                                                   \
      GTEST_FAIL() << what << " (CI: scripts/install-deps installs it, so this fails)"; \
    else                                                                                \
      GTEST_SKIP() << what

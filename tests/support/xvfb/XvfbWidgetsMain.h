#pragma once

#include "support/xvfb/XvfbServer.h"

namespace oskavel::test {

// The private X server that XvfbWidgetsMain.cpp starts before the application; not
// running (tests skip) when Xvfb could not be started, and the application then
// draws offscreen.
extern XvfbServer* xServer;

}  // namespace oskavel::test

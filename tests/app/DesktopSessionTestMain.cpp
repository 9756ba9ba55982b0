// One QApplication on a real X server for the whole test program: a private Xvfb and
// a private session bus with nothing on it, started before Qt connects to either.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "support/dbus/PrivateBus.h"
#include "support/xvfb/XvfbServer.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<oskavel::XvfbServer> xvfb;
  std::unique_ptr<oskavel::PrivateBus> bus;
  if (!GTEST_FLAG_GET(list_tests)) {  // listing the tests needs no server
    xvfb = std::make_unique<oskavel::XvfbServer>();
    bus = std::make_unique<oskavel::PrivateBus>(oskavel::PrivateBus::Activation::none);
  }
  if (!xvfb || !xvfb->running() || !bus->running()) {
    // The tests see no X display and skip.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
  } else {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DISPLAY", xvfb->display().c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  bus.reset();
  xvfb.reset();
  return result;
}

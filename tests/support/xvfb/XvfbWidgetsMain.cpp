// The main of a window test on a real X server: a private Xvfb is started first, then
// the one QApplication on it (xcb), alive while every test runs. Added to a test
// program's SOURCES; tests reach the server as oskavel::test::xServer.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/xvfb/XvfbWidgetsMain.h"

namespace oskavel::test {
XvfbServer* xServer = nullptr;
}  // namespace oskavel::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  oskavel::XvfbServer server;
  oskavel::test::xServer = &server;
  if (server.running()) {
    qputenv("DISPLAY", server.display().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int result = 0;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}

// The main of every Qt test program (oskavel_test(... QT core|gui|widgets)): one
// application object of the kind the program asked for, alive while every test runs
// and destroyed at the end, so the platform libraries release what they hold.
#include <gtest/gtest.h>

#if defined(OSKAVEL_TEST_QT_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(OSKAVEL_TEST_QT_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#if defined(OSKAVEL_TEST_QT_WIDGETS) || defined(OSKAVEL_TEST_QT_GUI)
  // Windows draw offscreen unless the run names a platform (a test's own Xvfb, say);
  // also when ctest lists the tests without their settings.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
#endif
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

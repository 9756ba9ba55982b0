// One QApplication for the whole test program, on the offscreen platform unless the
// test says otherwise, with a fixed locale so that numbers and dates read the same
// on every machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QLocale::setDefault(QLocale(QStringLiteral("en_IE")));
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

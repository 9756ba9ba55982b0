// The baseline of the whole-application measurements: a Qt Widgets program that shows
// a tray icon and nothing else, started the way the application is. It announces the
// icon on the same line the application does ("status item shown") once its event
// loop runs.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::black);
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.show();
  QTimer::singleShot(0, [] {
    std::fprintf(stderr, "status item shown\n");
    std::fflush(stderr);
  });
  return QApplication::exec();
}

// The baseline of the whole-application measurements: a Qt Widgets program that shows
// a tray icon and nothing else (with "--window", also a window with a line of text),
// started the way the application is. It announces the icon on the same line the
// application does ("status item shown") once its event loop runs.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::white);  // not black: a panel reads black as a window not yet painted
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.show();
  QLabel window(QStringLiteral("Hello"));
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
    window.resize(460, 440);
    window.show();
  }
  QTimer::singleShot(0, [] {
    std::fprintf(stderr, "status item shown\n");
    std::fflush(stderr);
  });
  return QApplication::exec();
}

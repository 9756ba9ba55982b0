// A small accessible application for the scroll probe's tests: a window at the
// top-left corner with a text view that scrolls only vertically on its left half
// and a plain label on its right half. Prints "ready" once the window is shown.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlag(Qt::FramelessWindowHint);
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* text = new QPlainTextEdit;
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QString lines;
  for (int i = 0; i < 400; ++i) {
    lines += QStringLiteral("line %1\n").arg(i);
  }
  text->setPlainText(lines);
  layout->addWidget(text, 1);
  layout->addWidget(new QLabel(QStringLiteral("nothing to scroll")), 1);
  window.setGeometry(0, 0, 800, 300);
  window.show();
  QTimer::singleShot(300, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return app.exec();
}

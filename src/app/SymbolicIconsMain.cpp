// Writes the tray mark's symbolic icons, as the installed icon theme holds them:
// <folder>/<app id>-symbolic.svg and <folder>/<app id>-inactive-symbolic.svg.
#include <QFile>
#include <QString>
#include <cstdio>

#include "app/MarkInk.h"
#include "app/OskavelMark.h"

namespace {

bool write(const QString& path, const QByteArray& svg) {
  QFile file(path);
  // Truncating keeps a shorter icon from leaving the tail of an older, longer one. `write` returns
  // the bytes it took or -1, so a partial write is reported like an error.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg) != svg.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name counts, so two arguments make three.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <app id>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  using oskavel::OskavelMark;
  // The second icon is tried only after the first succeeded; if the second fails, the first stays
  // on disk.
  const bool written =
      write(folder + QLatin1Char('/') + id + QStringLiteral("-symbolic.svg"),
            OskavelMark::symbolicSvg()) &&
      write(folder + QLatin1Char('/') + id + QStringLiteral("-inactive-symbolic.svg"),
            OskavelMark::symbolicSvg(oskavel::MarkInk::disabledOpacity));
  return written ? 0 : 1;
}

#include "app/update/LaunchCheck.h"

#include <unistd.h>

#include <QProcess>
#include <system_error>

namespace oskavel {

namespace {

constexpr qint64 maxAnswerBytes = 256;

QString cannotStart(const QString& why) {
  return QStringLiteral("The new version can't be started (%1), so it wasn't installed.").arg(why);
}

}  // namespace

QString LaunchCheck::check(const std::filesystem::path& binary, const QString& version,
                           std::chrono::milliseconds timeout) {
  std::error_code error;
  if (std::filesystem::symlink_status(binary, error).type() !=
      std::filesystem::file_type::regular) {
    return cannotStart(QStringLiteral("its program is not a file"));
  }
  // An archive made without Unix modes unpacks its program as a plain file.
  if (::access(binary.c_str(), X_OK) != 0) {
    return cannotStart(QStringLiteral("its program is not marked as executable"));
  }

  QProcess process;
  process.setProgram(QString::fromStdString(binary.string()));
  process.setArguments({QStringLiteral("--version")});
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(static_cast<int>(timeout.count()))) {
    return cannotStart(process.errorString());
  }
  if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
    process.kill();
    process.waitForFinished(-1);
    return cannotStart(
        QStringLiteral("it didn't answer within %1 s").arg((timeout.count() + 999) / 1000));
  }
  if (process.exitStatus() != QProcess::NormalExit) {
    return cannotStart(QStringLiteral("it crashed"));
  }
  if (process.exitCode() != 0) {
    return cannotStart(QStringLiteral("it ended with status %1").arg(process.exitCode()));
  }
  const QString answer =
      QString::fromUtf8(process.read(maxAnswerBytes)).trimmed().left(maxAnswerBytes / 2);
  const QString expected = QStringLiteral("Oskavel ") + version;
  if (answer != expected) {
    return QStringLiteral("The new version says it is “%1”, not %2, so it wasn't installed.")
        .arg(answer, expected);
  }
  return {};
}

}  // namespace oskavel

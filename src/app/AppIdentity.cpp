#include "app/AppIdentity.h"

#include <QApplication>

#include "app/OskavelMark.h"

namespace oskavel {

void AppIdentity::apply() {
  QApplication::setApplicationName(QStringLiteral("Oskavel"));
  QApplication::setOrganizationName(QStringLiteral("Oskavel"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
  // Every window without an icon of its own (Activity, Settings, each alert) takes this
  // one, instead of the toolkit's generic one.
  QApplication::setWindowIcon(OskavelMark::applicationIcon());
}

}  // namespace oskavel

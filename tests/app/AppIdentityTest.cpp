// The application's identity on the desktop: its windows and alerts carry its icon,
// not the toolkit's generic one, and name the desktop entry that packaging installs.
#include "app/AppIdentity.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "ui/AlertRunner.h"

namespace oskavel {
namespace {

TEST(AppIdentity, EveryWindowAndAlertCarriesTheIconAndTheDesktopEntry) {
  // The name, organization and icon belong to the whole process, so they are saved here and put
  // back at the end for the tests that follow.
  const QString name = QApplication::applicationName();
  const QString organization = QApplication::organizationName();
  const QIcon before = QApplication::windowIcon();
  AppIdentity::apply();

  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("ch.oskavel.Oskavel"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(OSKAVEL_PACKAGING_DIR) /
                                      (std::string(AppIdentity::desktopFileName) + ".desktop.in")))
      << "the entry packaging installs";
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Each size has to be listed by the icon itself: 48 passes when availableSizes() holds 48 by 48.
  for (int side : {16, 32, 48, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
  }

  QWidget window;
  window.show();
  // The window sets no icon, so Qt falls back to the application's; equal cache keys show it is
  // the same icon.
  EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
  // Stays 0 if the hook does not run, which fails the comparison below.
  qint64 alertIcon = 0;
  AlertRunner::beforeRunHook() = [&](QMessageBox& box) {
    alertIcon = box.windowIcon().cacheKey();
    // Queued, so it closes the box once its event loop runs; otherwise the alert would wait for a
    // click.
    QTimer::singleShot(0, &box, [&box] { box.reject(); });
  };
  AlertRunner::runInFront({QStringLiteral("Oskavel is running"), QString(), {}});
  // The hook refers to locals of this test and must not outlive them.
  AlertRunner::beforeRunHook() = nullptr;
  EXPECT_EQ(alertIcon, icon.cacheKey());

  QApplication::setWindowIcon(before);
  QApplication::setApplicationName(name);
  QApplication::setOrganizationName(organization);
}

}  // namespace
}  // namespace oskavel

// The built program's command line, run as a user or the desktop runs it: the
// answers that need no display, the one-line refusal without a display, and the
// hand-over of an address to the Oskavel already running.
#include <gtest/gtest.h>

#include <QProcess>

#include "app/FreshHome.h"
#include "app/GraphicalSession.h"
#include "app/SingleInstance.h"
#include "app/update/Updater.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"

namespace oskavel {
namespace {

struct Outcome {
  int exitCode = -1;
  bool crashed = true;
  QString out;
  QString err;
};

class AppCommandLine : public ::testing::Test {
 protected:
  // A fresh home and nothing else: no display, no session bus.
  QProcessEnvironment bareEnvironment() const { return freshHomeEnvironment(dir.path()); }

  Outcome run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(OSKAVEL_BINARY), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    // Waited for on the event loop, so a SingleInstance in this process can answer.
    spinUntil([&] { return process.state() == QProcess::NotRunning; }, 30000);
    Outcome result;
    result.crashed =
        process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
    return result;
  }

  // Nothing of the user's preferences, data or logs was created.
  bool touchedNothing() const {
    for (const char* folder : {"config", "data", "state"}) {
      if (std::filesystem::exists(dir.path() / folder)) {
        return false;
      }
    }
    return true;
  }

  TempDir dir;
};

TEST_F(AppCommandLine, VersionAndHelpAnswerWithoutADisplay) {
  const Outcome version = run({QStringLiteral("--version")}, bareEnvironment());
  EXPECT_FALSE(version.crashed);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out,
            QStringLiteral("Oskavel ") + Updater::currentVersion() + QLatin1Char('\n'));

  const Outcome help = run({QStringLiteral("--help")}, bareEnvironment());
  EXPECT_FALSE(help.crashed);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: oskavel"))) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains(QStringLiteral("--demo")));
  EXPECT_TRUE(touchedNothing());
}

TEST_F(AppCommandLine, AnUnknownOptionIsRefusedWithStatusOne) {
  const Outcome refused = run({QStringLiteral("--bogus")}, bareEnvironment());
  EXPECT_FALSE(refused.crashed);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, QStringLiteral("oskavel: Unknown option 'bogus'.\n"));
  EXPECT_TRUE(refused.out.isEmpty());
  EXPECT_TRUE(touchedNothing());
}

TEST_F(AppCommandLine, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
  for (const QStringList& arguments :
       {QStringList{}, QStringList{QStringLiteral("--demo")},
        QStringList{QStringLiteral("oskavel://auth-callback?code=abc")}}) {
    const Outcome refused = run(arguments, bareEnvironment());
    EXPECT_FALSE(refused.crashed) << "no abort";
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              QString::fromLatin1(GraphicalSession::missingMessage) + QLatin1Char('\n'));
  }
  EXPECT_TRUE(touchedNothing());
}

TEST_F(AppCommandLine, ALaterLaunchHandsItsAddressToTheRunningOskavel) {
  QProcessEnvironment env = bareEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Should a hand-over fail, the launch that runs instead keeps off the fixed ports.
  const OwnPorts ports;
  ports.addTo(env);
  // The running Oskavel, as a later launch finds it: the user's socket in the
  // runtime folder.
  SingleInstance running(QString::fromStdString(instanceSocket(dir.path()).string()));
  std::vector<QStringList> received;
  running.serve([&](const QStringList& request) { received.push_back(request); });
  ASSERT_TRUE(running.claim({}));

  const QString address = QStringLiteral("oskavel://auth-callback?code=abc&state=xyz");
  const Outcome handedOver = run({address}, env);
  EXPECT_FALSE(handedOver.crashed);
  EXPECT_EQ(handedOver.exitCode, 0);
  ASSERT_TRUE(spinUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received.front(), QStringList{address});

  // Without an address (the demo flag is not handed on) it asks for the menu.
  const Outcome again = run({QStringLiteral("--demo")}, env);
  EXPECT_EQ(again.exitCode, 0);
  ASSERT_TRUE(spinUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received.back(), QStringList{QStringLiteral("show-menu")});
  EXPECT_TRUE(touchedNothing()) << "a hand-over touches no service or file";
}

}  // namespace
}  // namespace oskavel

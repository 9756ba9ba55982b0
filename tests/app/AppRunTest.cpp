// The whole application, started as the user starts it: headless, in demo mode,
// in a fresh home folder.
#include <gtest/gtest.h>

#include <QProcess>
#include <QWebSocket>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/FreshHome.h"
#include "app/SingleInstance.h"
#include "support/common/ReadFile.h"
#include "support/common/TempDir.h"
#include "support/qt/SpinUntil.h"
#include "support/secretservice/SecretServiceSession.h"

namespace oskavel {
namespace {

class AppRun : public ::testing::Test {
 protected:
  QProcessEnvironment environment() const {
    QProcessEnvironment env = freshHomeEnvironment(dir.path());
    ports.addTo(env);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Demo mode must never post into the desktop of whoever runs the tests.
    env.insert(QStringLiteral("OSKAVEL_EVENT_POSTER"), QStringLiteral("none"));
    return env;
  }

  std::unique_ptr<QProcess> launch() {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(QStringLiteral(OSKAVEL_BINARY), {QStringLiteral("--demo")});
    EXPECT_TRUE(process->waitForStarted(10000));
    return process;
  }

  // Starts it in `app` with `env`, its output and errors read together; true once started.
  static bool startReading(QProcess& app, const QProcessEnvironment& env) {
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(OSKAVEL_BINARY), {QStringLiteral("--demo")});
    return app.waitForStarted(10000);
  }

  // Ends it with SIGTERM, as a logout does; true when it exited with status 0.
  static bool terminate(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(20000)) {
      process.kill();
      process.waitForFinished(5000);
      return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }

  nlohmann::json usageFile() const {
    return nlohmann::json::parse(readFile(dataDir() / "usage.json"), nullptr, false);
  }
  std::filesystem::path dataDir() const { return dir.path() / "data" / "Oskavel"; }

  TempDir dir;
  OwnPorts ports;
};

// Whether the process holds SIGTERM blocked: main() has begun and not yet handed the
// signal to its pipe.
bool holdsSigterm(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) == 0) {
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
  }
  return false;
}

TEST_F(AppRun, ASigtermWhileStartingUpStillEndsInTheNormalShutdown) {
  auto app = launch();
  ASSERT_TRUE(spinUntil([&] { return holdsSigterm(app->processId()); }))
      << "the termination signals are held from the start";
  EXPECT_TRUE(terminate(*app)) << "exits with 0, not killed by the signal";
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "usage.json")) << "the shutdown saved";
}

// A later launch that hands over the moment the first one's socket appears, while the
// first is still starting (held there with its event loop running, as a slow secret
// store holds it): the address still reaches the started application.
TEST_F(AppRun, AnAddressHandedOverWhileItStartsIsNotLost) {
  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("OSKAVEL_TEST_SLOW_START_MS"), QStringLiteral("3000"));
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("oskavel.app.debug=true"));
  QProcess app;
  ASSERT_TRUE(startReading(app, env));
  const std::filesystem::path socket = instanceSocket(dir.path());
  ASSERT_TRUE(spinUntil([&] { return std::filesystem::exists(socket); }));

  SingleInstance later(QString::fromStdString(socket.string()));
  EXPECT_FALSE(later.claim({QStringLiteral("oskavel://auth-callback?code=a1&state=b2")}));
  std::string output;
  EXPECT_TRUE(readUntil(app, output, "a later launch handed over a sign-in redirect")) << output;
  EXPECT_TRUE(terminate(app));
}

// A keyring whose unlock prompt stays open holds the account's start-up read of its
// session: the application starts and shows its icon meanwhile, and a SIGTERM still
// ends it in the normal shutdown.
TEST_F(AppRun, WhileTheKeyringHoldsItsAnswerItStartsAndASigtermStillEndsIt) {
  SecretServiceSession secrets;
  secrets.start(SecretServiceSession::Service::held);
  if (!secrets.ready()) {
    return;
  }
  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QString::fromStdString(secrets.bus().address()));
  env.insert(QStringLiteral("OSKAVEL_STARTUP_TRACE"), QStringLiteral("1"));
  QProcess app;
  ASSERT_TRUE(startReading(app, env));
  std::string output;
  EXPECT_TRUE(spinUntil([&] {
    output += app.readAll().toStdString();
    return output.find("status item shown") != std::string::npos && secrets.heldCalls() > 0;
  })) << output;
  EXPECT_TRUE(terminate(app)) << "ends with 0 while the keyring still holds its answer";
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "usage.json")) << "the shutdown saved";
}

TEST_F(AppRun, DemoRunsAnswersTheGameBridgeAndQuitsCleanlyOnSigterm) {
  auto app = launch();

  // A game connects to the bridge and reads the demo's axes.
  QWebSocket game;
  std::vector<QString> frames;
  QObject::connect(&game, &QWebSocket::textMessageReceived,
                   [&](const QString& text) { frames.push_back(text); });
  ASSERT_TRUE(spinUntil(
      [&] {
        if (game.state() == QAbstractSocket::UnconnectedState) {
          game.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(ports.gameBridge.port())));
        }
        return !frames.empty();
      },
      30000))
      << "no axes from the game bridge";
  const auto frame = nlohmann::json::parse(frames.front().toStdString(), nullptr, false);
  ASSERT_TRUE(frame.is_object());
  EXPECT_TRUE(frame.contains("axes"));
  game.close();

  // A second launch hands over to the first and leaves at once.
  QProcess second;
  second.setProcessEnvironment(environment());
  second.start(QStringLiteral(OSKAVEL_BINARY), {});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(app->state(), QProcess::Running);

  // The launch is recorded a few seconds after start, with the marker in place.
  ASSERT_TRUE(spinUntil([&] { return usageFile().contains("days"); }));
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "running"));

  ASSERT_TRUE(terminate(*app));
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "running")) << "shutdown ran";
  const auto usage = usageFile();
  ASSERT_TRUE(usage.is_object());
  ASSERT_EQ(usage["days"].size(), 1u);
  const auto& day = usage["days"].begin().value();
  EXPECT_EQ(day["launches"], nlohmann::json({{"manual", 1}}));
  EXPECT_GT(day["connectedSeconds"].get<double>(), 0) << "the demo's seconds were saved";
  EXPECT_FALSE(day["crashed"].get<bool>());
  const auto sessions =
      nlohmann::json::parse(readFile(dataDir() / "sessions.json"), nullptr, false);
  ASSERT_TRUE(sessions.is_object()) << "the activity hub saved its log at shutdown";
  ASSERT_TRUE(sessions["sessions"].is_array());
  EXPECT_FALSE(sessions["sessions"].empty()) << "the demo's seconds reached the activity log";

  // A run ended by SIGTERM is not a crash for the next one.
  auto next = launch();
  ASSERT_TRUE(
      spinUntil([&] { return usageFile()["days"].begin().value()["launches"]["manual"] == 2; }));
  ASSERT_TRUE(terminate(*next));
  EXPECT_FALSE(usageFile()["days"].begin().value()["crashed"].get<bool>());
}

TEST_F(AppRun, ALinkThatStartsOskavelIsHandedToIt) {
  QProcess app;
  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("oskavel.app.debug=true"));
  app.setProcessEnvironment(env);
  app.setStandardOutputFile(QProcess::nullDevice());
  QString log;
  QObject::connect(&app, &QProcess::readyReadStandardError,
                   [&] { log += QString::fromLocal8Bit(app.readAllStandardError()); });
  // As the browser starts it after a sign-in when no Oskavel runs.
  app.start(QStringLiteral(OSKAVEL_BINARY),
            {QStringLiteral("--demo"), QStringLiteral("oskavel://auth-callback?code=abc")});
  ASSERT_TRUE(app.waitForStarted(10000));
  EXPECT_TRUE(spinUntil(
      [&] { return log.contains(QStringLiteral("handed over a sign-in redirect")); }, 30000))
      << log.toStdString();
  EXPECT_TRUE(terminate(app));
}

}  // namespace
}  // namespace oskavel

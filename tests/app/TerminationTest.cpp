// A termination request ends the application in every state: the whole application
// (the state fixture program, which runs it as the oskavel program does) brought into
// each state, in demo mode in WASD mode so that it holds a key, then sent SIGTERM as a
// logout sends it. It exits with status 0, its shutdown saved the usage log, and every
// key it pressed was let go.
#include <gtest/gtest.h>

#include <QProcess>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/FreshHome.h"
#include "platform/linux/QSettingsDefaults.h"
#include "support/common/TempDir.h"
#include "support/http/LocalHttpServer.h"
#include "support/qt/SpinUntil.h"

namespace oskavel::test {
namespace {

struct StateCase {
  const char* name;  // OSKAVEL_TEST_STATE, and the test's name
  enum class Feed { none, newer, silent } feed = Feed::none;
};

void PrintTo(const StateCase& state, std::ostream* out) {
  *out << state.name;
}

const StateCase everyState[] = {
    {"welcome"},
    {"help"},
    {"accessibility"},
    {"notifications"},
    {"rename"},
    {"forget"},
    {"key-import"},
    {"file-chooser"},
    {"update-offer", StateCase::Feed::newer},
    {"update-check", StateCase::Feed::silent},  // the feed's answer never comes
    {"email-sheet"},
    {"settings"},
    {"activity"},
};

// The program's lines as they come: "state open" and one per key it was given.
class AppRunInState {
 public:
  void start(const QProcessEnvironment& environment) {
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
      while (process.canReadLine()) {
        read(process.readLine().trimmed().toStdString());
      }
    });
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(OSKAVEL_STATE_FIXTURE_APP), {QStringLiteral("--demo")});
  }

  // The lines still unread once the program has ended.
  void drain() {
    while (process.canReadLine()) {
      read(process.readLine().trimmed().toStdString());
    }
  }

  bool stateOpen = false;
  // Each key's last word: true while held.
  std::map<std::string, bool> keys;
  bool holdsAKey() const {
    for (const auto& [code, down] : keys) {
      if (down) {
        return true;
      }
    }
    return false;
  }

  QProcess process;

 private:
  void read(const std::string& line) {
    if (line == "state open") {
      stateOpen = true;
    } else if (line.rfind("key ", 0) == 0) {
      const auto space = line.rfind(' ');
      keys[line.substr(4, space - 4)] = line.substr(space + 1) == "down";
    }
  }
};

class SigtermInEveryState : public ::testing::TestWithParam<StateCase> {
 protected:
  void SetUp() override {
    const StateCase& state = GetParam();
    QSettingsDefaults preferences(dir.path() / "config" / "Oskavel" / "Oskavel.ini");
    preferences.set("welcomed", true);
    preferences.set("mode", std::string("WASD (games)"));
    if (state.feed != StateCase::Feed::none) {
      feed = std::make_unique<LocalHttpServer>([this, state](const HttpRequest&) {
        asked = true;
        if (state.feed == StateCase::Feed::silent) {
          return feed->await(feed->later());  // answered by nobody
        }
        return HttpReply::json(
            200, R"({"version": "999.0", "url": "https://127.0.0.1/oskavel-999.0.zip"})");
      });
      preferences.set("updateManifestURL", feed->url() + "appcast.json");
    }
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = freshHomeEnvironment(dir.path());
    ports.addTo(env);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("OSKAVEL_TEST_STATE"), QString::fromUtf8(GetParam().name));
    return env;
  }

  std::filesystem::path dataDir() const { return dir.path() / "data" / "Oskavel"; }

  TempDir dir;
  OwnPorts ports;
  std::atomic<bool> asked = false;
  std::unique_ptr<LocalHttpServer> feed;
};

TEST_P(SigtermInEveryState, EndsInTheNormalShutdownAndLetsGoOfItsKeys) {
  AppRunInState run;
  run.start(environment());
  ASSERT_TRUE(run.process.waitForStarted(20000));
  ASSERT_TRUE(spinUntil(
      [&] {
        return run.stateOpen && (!feed || asked) && run.holdsAKey() &&
               std::filesystem::exists(dataDir() / "running");
      },
      std::chrono::seconds(90)))
      << "open: " << run.stateOpen << ", feed asked: " << asked
      << ", key held: " << run.holdsAKey();

  run.process.terminate();
  const bool ended = run.process.waitForFinished(60000);
  if (!ended) {
    run.process.kill();
    run.process.waitForFinished(10000);
  }
  ASSERT_TRUE(ended) << "SIGTERM did not end it";
  run.drain();
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "usage.json")) << "the usage log was saved";
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "running")) << "the shutdown ran";
  EXPECT_FALSE(run.holdsAKey()) << "a key stayed held";
}

INSTANTIATE_TEST_SUITE_P(States, SigtermInEveryState, ::testing::ValuesIn(everyState),
                         [](const auto& state) {
                           std::string name = state.param.name;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace oskavel::test

// Every path that ends the chair's output to the desktop lets go of what it holds,
// once, and nothing presses it again: the whole application on the real controller,
// with the chair emulator on a pseudo-terminal and a recording sink.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/ControllerAppChair.h"
#include "app/SignalPipe.h"
#include "chair/controller/ControllerRig.h"
#include "chair/controller/OskavelController.h"
#include "support/common/ThreadState.h"

namespace oskavel::test {
namespace {

constexpr std::array<double, 7> leaningForward{20, 0, 0, 20, 0, 0, 0};
// Leaning forward still, with both shells rolled up past the upright angle.
constexpr std::array<double, 7> standingUp{20, 0, 65, 20, 0, 65, 0};

// The application as main() builds it, over a chair emulator that streams plain
// frames, in WASD mode; the status menu and the other services are left out.
class HeldKeyRig {
 public:
  HeldKeyRig() : rig(ControllerRig::chairOf("plain")) {
    rig.defaults.set("welcomed", true);
    rig.defaults.set("mode", std::string("WASD (games)"));
    AppEnvironment environment;
    environment.defaults = &rig.defaults;
    environment.sink = rig.sink;
    auto made = std::make_shared<ControllerAppChair>(rig.engine, rig.defaults, rig.dir.path(),
                                                     rig.options());
    appChair = made.get();
    environment.chair = made;
    environment.runAlert = [](const Alert&) { return Alert::firstButton; };
    environment.quit = [] { QCoreApplication::quit(); };
    app = std::make_unique<AppDelegate>(environment);
  }
  ~HeldKeyRig() {
    game.reset();
    app.reset();  // the controller goes before the rig whose clock and chair it uses
  }

  // Pumps the chair and the event loop until `done` holds; false after ten seconds.
  bool waitUntil(const std::function<bool()>& done) {
    return rig.waitUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }
  // Pumps both for that long on the rig's clock.
  void runFor(double seconds) {
    double until = rig.now() + seconds;
    waitUntil([&] { return rig.now() >= until; });
  }

  // Starts the application and leans forward until W is held; the sink keeps what
  // comes after.
  void holdW() {
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] {
      bool ready = false;
      appChair->withEngine([&](Engine& e) { ready = !e.isRecentering() && !e.isMuted(); });
      return ready && appChair->snapshot().status == MenuSnapshot::Status::running;
    }));
    rig.leanTo(leaningForward);
    ASSERT_TRUE(waitUntil([&] { return keyCalls(true) == 1; }));
    rig.sink->clear();
  }
  int keyCalls(bool down) const { return rig.sink->keyCalls(GameKey::w, down); }

  // Ends the event loop as `trigger` does it, then shuts down as main() does once
  // the loop has returned.
  void endLoopThenShutDown(const std::function<void()>& trigger) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      timedOut = true;
      QCoreApplication::quit();
    });
    guard.start(10000);
    QTimer::singleShot(0, trigger);
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut) << "the event loop did not end";
    app->applicationWillTerminate();
  }

  ControllerRig rig;
  ControllerAppChair* appChair = nullptr;
  std::unique_ptr<AppDelegate> app;
  std::unique_ptr<QWebSocket> game;
};

struct ExitPath {
  const char* name;  // as the test is named
  std::function<void(HeldKeyRig&)> take;
};

const ExitPath exitPaths[] = {
    {"Quit",
     [](HeldKeyRig& h) { h.endLoopThenShutDown([&] { h.app->perform(MenuAction::quit); }); }},
    {"Sigterm",
     [](HeldKeyRig& h) {
       // As main() wires it: the signal ends the event loop.
       bool signalled = false;
       SignalPipe pipe([&](int signal) {
         signalled = signal == SIGTERM;
         QCoreApplication::quit();
       });
       h.endLoopThenShutDown([] { ::kill(::getpid(), SIGTERM); });
       EXPECT_TRUE(signalled);
     }},
    {"ControllerStop",
     [](HeldKeyRig& h) {
       h.appChair->stop();
       // The reader ends its link as any link ends.
       EXPECT_TRUE(h.waitUntil(
           [&] { return h.appChair->snapshot().status == MenuSnapshot::Status::searching; }));
     }},
    {"LinkEnd", [](HeldKeyRig& h) { h.rig.unplug(); }},
    {"ChairGoesQuiet", [](HeldKeyRig& h) { h.rig.chair.setStreaming(false); }},
    {"ModeChange", [](HeldKeyRig& h) { h.app->perform(MenuAction::setMode, "Off"); }},
    {"Recenter", [](HeldKeyRig& h) { h.app->perform(MenuAction::recenter); }},
    {"GameHandOver",
     [](HeldKeyRig& h) {
       h.game = std::make_unique<QWebSocket>();
       h.game->open(QUrl(
           QStringLiteral("ws://127.0.0.1:%1").arg(h.appChair->controller().gameBridgePort())));
       EXPECT_TRUE(h.waitUntil([&] { return h.appChair->snapshot().gamesPlaying == 1; }));
     }},
    {"StandUp", [](HeldKeyRig& h) { h.rig.leanTo(standingUp); }},
};

void PrintTo(const ExitPath& path, std::ostream* out) {
  *out << path.name;
}

class ReleaseHeldKeys : public ::testing::TestWithParam<ExitPath> {};

TEST_P(ReleaseHeldKeys, TheHeldKeyIsLiftedOnceAndNothingPressesItAgain) {
  HeldKeyRig h;
  ASSERT_NO_FATAL_FAILURE(h.holdW());
  GetParam().take(h);
  EXPECT_TRUE(h.waitUntil([&] { return h.keyCalls(false) == 1; }));
  h.runFor(0.5);
  EXPECT_EQ(h.rig.sink->outputCalls(), (std::vector<SinkCall>{KeyCall{GameKey::w, false}}));
}

INSTANTIATE_TEST_SUITE_P(EveryExitPath, ReleaseHeldKeys, ::testing::ValuesIn(exitPaths),
                         [](const auto& path) { return std::string(path.param.name); });

// With the chair quiet and no game, the output loop lets go of the key and then
// sleeps without a wake-up; the chair's next frame wakes it, and the lean it still
// holds presses the key again.
TEST(ParkedOutputLoop, ReleasesTheKeySleepsAndResumesWithTheChair) {
  HeldKeyRig h;
  ASSERT_NO_FATAL_FAILURE(h.holdW());
  h.rig.chair.setStreaming(false);
  EXPECT_TRUE(h.waitUntil([&] { return h.keyCalls(false) == 1; }));
  EXPECT_TRUE(h.waitUntil([&] {
    auto before = wakeupsOfThread("oskavel-output");
    h.runFor(0.2);
    return before && wakeupsOfThread("oskavel-output") == before;
  })) << "the output loop kept waking";
  h.rig.sink->clear();
  h.rig.chair.setStreaming(true);
  EXPECT_TRUE(h.waitUntil([&] { return h.keyCalls(true) == 1; }));
  EXPECT_EQ(h.rig.sink->outputCalls(), (std::vector<SinkCall>{KeyCall{GameKey::w, true}}));
}

}  // namespace
}  // namespace oskavel::test

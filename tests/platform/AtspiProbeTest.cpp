/*
 * Runs a real accessible application on a private session bus and a virtual X display, then reads
 * its elements through AtspiAccessibility and ScrollTarget. The bus and the display come up first,
 * because the environment and the child process take their addresses from them. The child says
 * over a pipe when it is ready, and the test then polls until a point on the display belongs to
 * the child's process. Without the bus, the display or at-spi2-core the test is skipped.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/desktop/ScrollTarget.h"
#include "platform/linux/AtspiAccessibility.h"
#include "support/common/Installed.h"
#include "support/common/ScopedEnv.h"
#include "support/dbus/PrivateBus.h"
#include "support/xvfb/XvfbServer.h"

namespace oskavel {
namespace {

// The accessible fixture application, started with accessibility on and stopped
// when the object goes.
class FixtureApp {
 public:
  explicit FixtureApp(const std::string& display) {
    int fds[2];
    // O_CLOEXEC closes both pipe ends when the child execs; the copy that dup2 makes as descriptor
    // 1 does not carry the flag, so the application still writes to the pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
      ::setenv("QT_ACCESSIBILITY", "1", 1);
      ::setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
      ::setenv("DISPLAY", display.c_str(), 1);
      ::execl(OSKAVEL_ATSPI_FIXTURE_APP, OSKAVEL_ATSPI_FIXTURE_APP, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    pollfd waiting{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte. If the exec fails, the child exits, its end of the pipe
    // closes and read returns 0, so the loop ends with an empty line and ready() stays false.
    while (::poll(&waiting, 1, 15000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) <= 0 || c == '\n') {
        break;
      }
      line += c;
    }
    ::close(fds[0]);
    ready_ = line == "ready";
  }
  ~FixtureApp() {
    // pid_ is -1 when the pipe or the fork failed, and kill(-1) would signal every process this
    // user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(AtspiProbeTest, ProbeOfARealApplicationFindsItsScrollAxes) {
  PrivateBus bus(PrivateBus::Activation::installedServices);  // at-spi2-core's bus
  XvfbServer server;
  OSKAVEL_SKIP_UNLESS_INSTALLED(bus.running(), "dbus-daemon could not be started");
  OSKAVEL_SKIP_UNLESS_INSTALLED(server.running(), "Xvfb could not be started");
  // The session bus starts the accessibility bus from this service (at-spi2-core).
  OSKAVEL_SKIP_UNLESS_INSTALLED(
      std::filesystem::exists("/usr/share/dbus-1/services/org.a11y.Bus.service"),
      "at-spi2-core is not installed");
  ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS", bus.address());
  ScopedEnv session("XDG_SESSION_TYPE", std::nullopt);
  FixtureApp app(server.display());
  ASSERT_TRUE(app.ready());

  AtspiAccessibility accessibility(server.display());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool found = false;
  // The accessibility bus and the application's registration on it come up in their own time, so
  // an early miss is retried every 100 ms. Comparing process ids makes sure the element is the
  // fixture's.
  while (!found && std::chrono::steady_clock::now() < deadline) {
    if (accessibility.isTrusted()) {
      auto element = accessibility.elementAt(200, 150);
      found = element && element->processId() == app.pid();
    }
    if (!found) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(accessibility.ownWindows(), std::vector<WindowRect>{});
  // Neither NaN nor 1e30 has an integer pixel position; the expected answer is no element.
  EXPECT_EQ(accessibility.elementAt(std::nanf(""), 10), nullptr);
  EXPECT_EQ(accessibility.elementAt(10, 1e30f), nullptr);

  // Qt shows its text view as "text" with its bars in child fillers, and its plain
  // window as a filler: the walk climbs to the application without learning
  // anything, which must not stop scrolling there.
  for (Point at : {Point{200, 150}, Point{600, 150}}) {
    SCOPED_TRACE(at.x);
    auto element = accessibility.elementAt(static_cast<float>(at.x), static_cast<float>(at.y));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->role(), AccessibleRole::other);
    AccessibleRole top = AccessibleRole::none;
    // Ten steps bound the climb should the parents never end; top keeps the last role seen before
    // parent() gave null.
    for (int depth = 0; element && depth < 10; ++depth) {
      top = element->role();
      element = element->parent();
    }
    EXPECT_EQ(top, AccessibleRole::application);
    EXPECT_EQ(ScrollTarget::probe(accessibility, at, ScrollTarget::uptime),
              (ScrollAxes{true, true}));
  }
}

}  // namespace
}  // namespace oskavel

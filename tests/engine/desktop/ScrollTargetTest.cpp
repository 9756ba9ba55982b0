/*
 * Tests how ScrollTarget finds the axes along which the content under a point can scroll. A
 * scripted chain of elements, innermost first, replaces the platform's accessibility tree, and
 * most tests also supply the clock. The first tests call the static probe directly; the later ones
 * call scrollable, which answers at once from what is stored and leaves the probing to a queue.
 * Both axes is the answer whenever nothing definite is known, so a chain that yields a single axis
 * is what shows that a walk was really made.
 */
#include "engine/desktop/ScrollTarget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "support/platform/ScriptedAccessibility.h"

namespace oskavel {
namespace {

using Role = AccessibleRole;

// The pid makes the element count as another application's; the probe answers both axes for an
// element of its own process.
ScriptedElement element(Role role) {
  ScriptedElement e;
  e.role = role;
  e.pid = 4242;
  return e;
}

// The arguments come in the order of ScrollAxes: scrollArea(true, false) leads to the answer
// {true, false}, vertical only.
ScriptedElement scrollArea(bool vertical, bool horizontal) {
  ScriptedElement e = element(Role::scrollArea);
  e.verticalBar = vertical;
  e.horizontalBar = horizontal;
  return e;
}

ScriptedElement withActions(Role role, std::vector<std::string> actions) {
  ScriptedElement e = element(role);
  e.actions = std::move(actions);
  return e;
}

// Time in seconds that stands still until a test moves it, so time limits and cache ages are exact
// and no test has to sleep.
struct FakeClock {
  double now = 100;
  ScrollTarget::Clock clock() {
    // Captures this, so a later change of now is seen through clocks already handed out. The
    // FakeClock must outlive them and stay where it is.
    return [this] { return now; };
  }
};

// A chain runs from the element at the point outwards. Bars and page actions add up until a window
// or the application ends the walk; if none were found, or the walk has no such end, the answer is
// both axes.
TEST(ScrollTargetTest, WalkAnswersFromRolesScrollBarsAndActions) {
  struct Case {
    const char* name;
    std::vector<ScriptedElement> chain;
    ScrollAxes expected;
  };
  // In "actions compared exactly" the lower-case name does not count, so AXScrollLeftByPage alone
  // decides and gives {false, true}. A comparison that ignored case would add the vertical axis
  // and give {true, true}.
  const Case cases[] = {
      {"vertical bar only, in a window",
       {element(Role::other), scrollArea(true, false), element(Role::window)},
       {true, false}},
      {"horizontal bar only, up to the application",
       {element(Role::other), scrollArea(false, true), element(Role::other),
        element(Role::application)},
       {false, true}},
      {"nested areas add their bars",
       {scrollArea(true, false), scrollArea(false, true), element(Role::window)},
       {true, true}},
      {"scroll area without bars",
       {element(Role::other), scrollArea(false, false), element(Role::window)},
       {true, true}},
      {"text view with page actions",
       {withActions(Role::other, {"AXPress", "AXScrollUpByPage", "AXScrollDownByPage"}),
        element(Role::window)},
       {true, false}},
      {"horizontal page actions",
       {withActions(Role::other, {"AXScrollLeftByPage"}), element(Role::window)},
       {false, true}},
      {"actions compared exactly",
       {withActions(Role::other, {"axscrolldownbypage", "AXScrollLeftByPage"}),
        element(Role::window)},
       {false, true}},
      {"nothing scrollable up to the window says nothing",
       {element(Role::other), element(Role::none), element(Role::unknown), element(Role::window)},
       {true, true}},
      {"inside a web area",
       {element(Role::other), element(Role::webArea), element(Role::window)},
       {true, true}},
      {"on a scroll bar", {element(Role::scrollBar), element(Role::window)}, {true, true}},
      {"first element a window", {element(Role::window), element(Role::application)}, {true, true}},
      {"first element of no role", {element(Role::none), element(Role::window)}, {true, true}},
      {"first element unknown", {element(Role::unknown), element(Role::window)}, {true, true}},
      {"first element the application", {element(Role::application)}, {true, true}},
      {"top reached without a window", {element(Role::other), element(Role::other)}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAccessibility accessibility;
    accessibility.chain = c.chain;
    FakeClock time;
    EXPECT_EQ(ScrollTarget::probe(accessibility, {10, 10}, time.clock()), c.expected);
  }
}

// With 40 elements before it, the window is the 41st and is never reached. The vertical bar found
// at the very start is then discarded, and the answer falls back to both axes.
TEST(ScrollTargetTest, WalkLooksAtNoMoreThanFortyElements) {
  for (int others : {39, 40}) {
    SCOPED_TRACE(others);
    ScriptedAccessibility accessibility;
    accessibility.chain.assign(others, element(Role::other));
    // Replaces the first element, so the chain keeps its length. Without a one-axis area here a
    // finished walk and an abandoned one would both answer {true, true}.
    accessibility.chain[0] = scrollArea(true, false);
    accessibility.chain.push_back(element(Role::window));
    FakeClock time;
    // With 39 before it, the window is the 40th element and ends the walk.
    ScrollAxes expected = others == 39 ? ScrollAxes{true, false} : ScrollAxes{true, true};
    EXPECT_EQ(ScrollTarget::probe(accessibility, {1, 1}, time.clock()), expected);
  }
}

TEST(ScrollTargetTest, WalkGivesUpAfterItsTimeLimitCountingTheHitTest) {
  for (double perRead : {0.01, 0.06}) {
    SCOPED_TRACE(perRead);
    ScriptedAccessibility accessibility;
    accessibility.chain.assign(4, element(Role::other));
    accessibility.chain[0] = scrollArea(true, false);
    accessibility.chain.push_back(element(Role::window));
    FakeClock time;
    // Moves the clock at each role read, as a slow application would. The chain has five elements:
    // at 0.01 s they take 0.05 s and the walk finishes, while at 0.06 s four reads already make
    // 0.24 s.
    accessibility.onRoleRead = [&] { time.now += perRead; };
    // Five reads of 0.06 s pass the 0.2 s limit before the window is reached.
    ScrollAxes expected = perRead < 0.05 ? ScrollAxes{true, false} : ScrollAxes{true, true};
    EXPECT_EQ(ScrollTarget::probe(accessibility, {1, 1}, time.clock()), expected);
  }
}

// The default chain gives {true, false} when it is walked, so that answer means the probe looked,
// and {true, true} means it held back or found no element.
TEST(ScrollTargetTest, ProbeSaysBothWhereItMustNotOrCannotLook) {
  struct Case {
    const char* name;
    std::function<void(ScriptedAccessibility&)> setUp;
    Point at;
    ScrollAxes expected;
  };
  // The window covers x from 100 to 300 and y from 100 to 150, and a margin of 2 around it still
  // counts as ours. The near edge belongs to it and the far edge does not: x = 98 is inside and
  // 97.9 outside, y = 151.9 is inside and x = 302 outside.
  auto ownWindow = [](ScriptedAccessibility& a) {
    a.windows = std::vector<WindowRect>{{100, 100, 200, 50}};
  };
  // A window list that cannot be read gives both axes, unlike a readable one that does not hold
  // the point. An element whose process is unknown is not taken for our own, so its chain is
  // walked.
  const Case cases[] = {
      {"not trusted", [](ScriptedAccessibility& a) { a.trusted = false; }, {1, 1}, {true, true}},
      {"window list unreadable",
       [](ScriptedAccessibility& a) { a.windows.reset(); },
       {1, 1},
       {true, true}},
      {"inside our own window", ownWindow, {150, 120}, {true, true}},
      {"just left of our window", ownWindow, {98, 120}, {true, true}},
      {"just below our window", ownWindow, {150, 151.9}, {true, true}},
      {"beyond the margin", ownWindow, {97.9, 120}, {true, false}},
      {"beyond the far margin", ownWindow, {302, 120}, {true, false}},
      {"no element at the point",
       [](ScriptedAccessibility& a) { a.chain.clear(); },
       {1, 1},
       {true, true}},
      {"element of this process",
       [](ScriptedAccessibility& a) { a.chain[0].pid = ::getpid(); },
       {1, 1},
       {true, true}},
      {"element of unknown process",
       [](ScriptedAccessibility& a) { a.chain[0].pid.reset(); },
       {1, 1},
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedAccessibility accessibility;
    accessibility.chain = {scrollArea(true, false), element(Role::window)};
    // Must come after the default chain is set: some rows change chain[0], which would not exist
    // yet.
    c.setUp(accessibility);
    FakeClock time;
    EXPECT_EQ(ScrollTarget::probe(accessibility, c.at, time.clock()), c.expected);
  }
}

// Runs queued work only when the test says so.
class ManualQueue final : public TaskQueue {
 public:
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  // Also runs tasks that are posted by the tasks it runs, since the queue is checked again after
  // each one.
  void runAll() {
    while (!tasks.empty()) {
      // Taken out before it runs, so a task that posts another one never finds itself still in the
      // queue.
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
  // Public so that tests can count the probes waiting to run.
  std::deque<std::function<void()>> tasks;
};

// The order of the members matters: target is built from the three before it and destroyed before
// them. Its clock points at time, so a fixture must not be copied or moved.
struct CacheFixture {
  std::shared_ptr<ScriptedAccessibility> accessibility = [] {
    auto a = std::make_shared<ScriptedAccessibility>();
    a->chain = {element(Role::other), scrollArea(true, false), element(Role::window)};
    return a;
  }();
  std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
  FakeClock time;
  ScrollTarget target{accessibility, queue, time.clock()};
};

TEST(ScrollTargetTest, FirstAnswerIsBothThenTheCacheAnswersWithoutQueuing) {
  CacheFixture f;
  EXPECT_EQ(f.target.scrollable({5, 5}), (ScrollAxes{true, true}));
  ASSERT_EQ(f.queue->tasks.size(), 1u);
  f.queue->runAll();
  // Still within the cache lifetime, so the stored answer is given. The single hit test at the end
  // shows that no second probe took place.
  f.time.now += 0.1;
  EXPECT_EQ(f.target.scrollable({5, 5}), (ScrollAxes{true, false}));
  EXPECT_TRUE(f.queue->tasks.empty());
  EXPECT_EQ(f.accessibility->hitTests, 1);
}

TEST(ScrollTargetTest, StaleAnswerIsGivenForTheSamePointWhileANewProbeIsQueued) {
  CacheFixture f;
  f.target.scrollable({5, 5});
  f.queue->runAll();
  f.accessibility->chain = {scrollArea(false, true), element(Role::window)};
  // An answer exactly as old as the lifetime already counts as stale.
  f.time.now += ScrollTarget::cacheLifetime;
  // The chain has changed, but the old answer is still given until the queued probe has run.
  // Falling back to both axes here would make the answer flicker at each expiry.
  EXPECT_EQ(f.target.scrollable({5, 5}), (ScrollAxes{true, false}));
  ASSERT_EQ(f.queue->tasks.size(), 1u);
  f.queue->runAll();
  EXPECT_EQ(f.target.scrollable({5, 5}), (ScrollAxes{false, true}));
}

TEST(ScrollTargetTest, OneProbeAtATimeAndItAnswersForItsOwnPoint) {
  CacheFixture f;
  f.target.scrollable({5, 5});
  // Another point while the first probe waits: the default, nothing more queued.
  EXPECT_EQ(f.target.scrollable({6, 6}), (ScrollAxes{true, true}));
  EXPECT_EQ(f.queue->tasks.size(), 1u);
  f.queue->runAll();
  // The probe kept the point it was queued for: the question about {6, 6} neither redirected it
  // nor got its answer stored under that point.
  EXPECT_EQ(f.target.scrollable({5, 5}), (ScrollAxes{true, false}));
  // The next other point queues again once the running probe is done.
  EXPECT_EQ(f.target.scrollable({6, 6}), (ScrollAxes{true, true}));
  EXPECT_EQ(f.queue->tasks.size(), 1u);
}

TEST(ScrollTargetTest, ProbeOfAGoneTargetStopsWithoutLooking) {
  auto accessibility = std::make_shared<ScriptedAccessibility>();
  accessibility->chain = {element(Role::window)};
  auto queue = std::make_shared<ManualQueue>();
  {
    // The target dies at the end of this block while its probe is still queued. The task outlives
    // it and has to notice that before it touches the target or the accessibility.
    ScrollTarget target(accessibility, queue, [] { return 1.0; });
    target.scrollable({1, 1});
  }
  queue->runAll();
  EXPECT_EQ(accessibility->hitTests, 0);
}

TEST(ScrollTargetTest, OwnThreadProbesAndStoresTheAnswer) {
  auto accessibility = std::make_shared<ScriptedAccessibility>();
  accessibility->chain = {element(Role::other), scrollArea(false, true), element(Role::window)};
  ScrollTarget target(accessibility);
  EXPECT_EQ(target.scrollable({7, 7}), (ScrollAxes{true, true}));
  // Bounds the wait, so a probe that never answers fails the last expectation instead of hanging
  // the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  ScrollAxes answer{true, true};
  // The chain yields {false, true}, so the first answer that differs from the default must come
  // from a finished probe.
  while (answer == ScrollAxes{true, true} && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
    answer = target.scrollable({7, 7});
  }
  EXPECT_EQ(answer, (ScrollAxes{false, true}));
}

}  // namespace
}  // namespace oskavel

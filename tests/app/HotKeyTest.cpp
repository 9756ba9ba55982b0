/*
 * Tests HotKeys on a ManualHotKey backend, where chords can be marked as taken and presses are
 * made by hand. make() returns a handle, or null when the chord is refused or there is no backend.
 * Pressing a handle's ref() queues its action, which runs once the event loop is processed.
 */
#include "app/HotKey.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/platform/ManualHotKey.h"

namespace oskavel {
namespace {

class HotKeyTest : public ::testing::Test {
 protected:
  // Declared before hotKeys, which keeps its address: members are built in this order and
  // destroyed in reverse.
  ManualHotKey backend;
  HotKeys hotKeys{&backend};
};

TEST_F(HotKeyTest, IdentifiersCountFromOneAndRefusalsUseThemUp) {
  const HotKeyModifiers super{.super = true};
  const HotKeyModifiers ctrl{.ctrl = true};
  backend.taken.insert({KEY_T, super});
  auto first = hotKeys.make(HotKey::recenterKeyCode, HotKey::recenterModifiers, [] {});
  // The refused chord still uses up number 2, so the next handle gets 3.
  auto refused = hotKeys.make(KEY_T, super, [] {});
  auto third = hotKeys.make(KEY_Q, ctrl, [] {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ref(), 1u);
  EXPECT_EQ(refused, nullptr);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->ref(), 3u);
  EXPECT_TRUE(hotKeys.handlerInstalled());
  // Ctrl+Alt+R.
  EXPECT_EQ(backend.registered.at(1),
            (ManualHotKey::Chord{KEY_R, HotKeyModifiers{.ctrl = true, .alt = true}}));
  EXPECT_EQ(backend.registered.at(3), (ManualHotKey::Chord{KEY_Q, ctrl}));
}

TEST_F(HotKeyTest, PressRunsTheActionLaterOnTheMainLoopOncePerPress) {
  int recentered = 0;
  int other = 0;
  auto recenter =
      hotKeys.make(HotKey::recenterKeyCode, HotKey::recenterModifiers, [&] { ++recentered; });
  auto second = hotKeys.make(KEY_Q, HotKeyModifiers{.ctrl = true}, [&] { ++other; });
  ASSERT_TRUE(recenter && second);

  backend.press(*recenter->ref());
  EXPECT_EQ(recentered, 0) << "the action must not run inside the key handler";
  QCoreApplication::processEvents();
  EXPECT_EQ(recentered, 1);
  EXPECT_EQ(other, 0);

  backend.press(*recenter->ref());
  // No handle has the number 99, so neither counter may move for it.
  backend.press(99);  // not ours: ignored
  QCoreApplication::processEvents();
  EXPECT_EQ(recentered, 2);
  EXPECT_EQ(other, 0);
}

TEST_F(HotKeyTest, WithoutABackendNothingRegisters) {
  HotKeys none(nullptr);
  EXPECT_EQ(none.make(HotKey::recenterKeyCode, HotKey::recenterModifiers, [] {}), nullptr);
}

}  // namespace
}  // namespace oskavel

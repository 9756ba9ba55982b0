#include "app/HotKey.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/fake/ManualHotKey.h"

namespace oskavel {
namespace {

class HotKeyTest : public ::testing::Test {
 protected:
  ManualHotKey backend;
  HotKeys hotKeys{&backend};
};

TEST_F(HotKeyTest, IdentifiersCountFromOneAndRefusalsUseThemUp) {
  backend.taken.insert({17, GlobalHotKey::cmdKey});
  auto first = hotKeys.make(HotKey::recenterKeyCode, HotKey::recenterModifiers, [] {});
  auto refused = hotKeys.make(17, GlobalHotKey::cmdKey, [] {});
  auto third = hotKeys.make(12, GlobalHotKey::controlKey, [] {});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ref(), 1u);
  EXPECT_EQ(refused, nullptr);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->ref(), 3u);
  EXPECT_TRUE(hotKeys.handlerInstalled());
  EXPECT_EQ(backend.registered.at(1), (std::pair<uint32_t, uint32_t>{15, 0x1800}));
}

TEST_F(HotKeyTest, PressRunsTheActionLaterOnTheMainLoopOncePerPress) {
  int recentered = 0;
  int other = 0;
  auto recenter =
      hotKeys.make(HotKey::recenterKeyCode, HotKey::recenterModifiers, [&] { ++recentered; });
  auto second = hotKeys.make(12, GlobalHotKey::controlKey, [&] { ++other; });
  ASSERT_TRUE(recenter && second);

  backend.press(*recenter->ref());
  EXPECT_EQ(recentered, 0) << "the action must not run inside the key handler";
  QCoreApplication::processEvents();
  EXPECT_EQ(recentered, 1);
  EXPECT_EQ(other, 0);

  backend.press(*recenter->ref());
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
